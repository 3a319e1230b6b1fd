"""Checks what `cmake --install` put into a prefix: exactly the expected
files, valid desktop and AppStream data, and the icons at their sizes."""

import subprocess
import sys
from pathlib import Path

from e2e_helpers import check, failures
from install_layout import appstream_passes, check_share, expected_files


def main(prefix, app_id, version):
    prefix = Path(prefix)
    found = {str(path.relative_to(prefix)): path.stat().st_mode & 0o777
             for path in prefix.rglob("*") if path.is_file()}
    wanted = expected_files(app_id)
    check(found.keys() == wanted.keys(),
          f"installed files: missing {sorted(wanted.keys() - found.keys())}, "
          f"unexpected {sorted(found.keys() - wanted.keys())}")
    check(found.get("bin/kasterby-levels", 0) & 0o111 == 0o111, "the program is executable")

    tree = subprocess.run(["appstreamcli", "validate-tree", "--no-net", str(prefix)],
                          capture_output=True, text=True)
    check(appstream_passes(tree.returncode, tree.stdout),
          f"appstreamcli validate-tree: {tree.stdout.strip()}")
    check_share(prefix / "share", app_id, version)
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
