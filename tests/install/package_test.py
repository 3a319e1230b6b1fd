"""Checks the Debian package.

  package_test.py contents DEB APP_ID VERSION
      its file list, owners and modes, and its control fields
  package_test.py install DEB APP_ID VERSION
      installs it with apt-get, checks the installed files, starts the
      calculator from its menu entry under Xvfb, and removes the package
      again whatever happened; needs root or password-less sudo
"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

from e2e_helpers import check, failures, run
from install_layout import PLACEHOLDER_ADDRESS, check_share, expected_files

PACKAGE = "kasterby-levels"
HERE = Path(__file__).resolve().parent
SKIPPED = 77


def check_contents(deb, app_id, version):
    listing = [line.split() for line in run("dpkg-deb", "-c", deb).splitlines()]
    files = {entry[5].removeprefix("./usr/"): entry for entry in listing if entry[0][0] == "-"}
    wanted = expected_files(app_id)
    check(files.keys() == wanted.keys(),
          f"package files: missing {sorted(wanted.keys() - files.keys())}, "
          f"unexpected {sorted(files.keys() - wanted.keys())}")
    modes = {0o755: "-rwxr-xr-x", 0o644: "-rw-r--r--"}
    for path, entry in files.items():
        wanted_mode = modes.get(wanted.get(path))
        check(entry[0] == wanted_mode and entry[1] == "root/root",
              f"{path}: {entry[0]} {entry[1]}")
    check(all(entry[5].startswith("./usr/") for entry in listing), "everything under /usr")

    field = {name: run("dpkg-deb", "-f", deb, name).strip() for name in (
        "Package", "Version", "Architecture", "Section", "Priority", "Maintainer", "Homepage",
        "Description", "Depends")}
    architecture = run("dpkg", "--print-architecture").strip()
    for name, value in (("Package", PACKAGE), ("Version", version),
                        ("Architecture", architecture), ("Section", "math"),
                        ("Priority", "optional")):
        check(field[name] == value, f"{name}: {field[name]}")
    check(field["Maintainer"].endswith("@example.org>"), f"Maintainer: {field['Maintainer']}")
    # The program has no home page of its own yet: none, rather than a placeholder.
    check(not PLACEHOLDER_ADDRESS.search(field["Homepage"]), f"Homepage: {field['Homepage']}")
    synopsis, *body = field["Description"].splitlines()
    check(0 < len(synopsis) < 80 and body and all(len(line) < 80 for line in body),
          f"Description: {synopsis!r} and {len(body)} lines under 80 columns")
    depends = {alternative.split()[0] for alternative in field["Depends"].split(", ")}
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["dpkg-deb", "-x", deb, scratch], check=True)
        program = Path(scratch) / "usr" / "bin" / PACKAGE
        binary = run("file", "-b", str(program))
        libraries = needed_libraries(program)
    # The libraries' packages under this release's own names (libqt6core6 on
    # Debian 12 is libqt6core6t64 on Debian 13), and what the program loads
    # at run time or draws with, which no library names.
    owners = {library: library_package(library) for library in libraries}
    check(libraries and all(owners.values()), f"the libraries' packages: {owners}")
    needed = set(owners.values()) | {"fonts-dejavu-core", "fonts-urw-base35",
                                     "qt6-translations-l10n"}
    check(needed <= depends, f"Depends lacks {sorted(needed - depends)}: {field['Depends']}")
    check({"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6"} <= set(libraries),
          f"the program links Qt's widgets: {sorted(libraries)}")
    check("ELF" in binary and ", stripped" in binary, f"the program: {binary.strip()}")


def needed_libraries(program):
    """The shared libraries the program names (its DT_NEEDED entries)."""
    dynamic = run("objdump", "-p", str(program))
    return sorted(line.split()[1] for line in dynamic.splitlines()
                  if line.split()[:1] == ["NEEDED"])


def library_package(library):
    """The package of this machine that holds the library of that name for
    the machine's own architecture, or None."""
    triplet = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()
    found = subprocess.run(["dpkg-query", "-S", f"*/{triplet}/{library}"],
                           capture_output=True, text=True).stdout
    packages = {line.split(":")[0] for line in found.splitlines() if ": /" in line}
    return packages.pop() if len(packages) == 1 else None


def as_root(*command):
    prefix = [] if os.geteuid() == 0 else ["sudo", "-n"]
    return subprocess.run(prefix + list(command), capture_output=True, text=True,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                            capture_output=True, text=True).stdout
    return status.endswith(" installed")


def check_install(deb, app_id, version):
    if installed():
        print(f"SKIP {PACKAGE} is installed on this machine already; this test would replace "
              "it and then remove it")
        raise SystemExit(SKIPPED)
    if os.geteuid() != 0 and as_root("true").returncode != 0:
        raise SystemExit("FAIL installing the package needs root or password-less sudo")
    try:
        result = as_root("apt-get", "install", "-y", "--no-install-recommends", deb)
        check(result.returncode == 0 and installed(),
              f"apt-get install: rc {result.returncode} {result.stderr.strip()[-500:]}")
        if not installed():
            return
        listed = set(run("dpkg", "-L", PACKAGE).split())
        wanted = {f"/usr/{path}" for path in expected_files(app_id)}
        check(wanted <= listed, f"dpkg -L lacks {sorted(wanted - listed)}")
        check_share("/usr/share", app_id, version)
        session = subprocess.run(
            [HERE.parent / "e2e" / "run_e2e.sh", HERE / "desktop_entry_e2e.py",
             f"/usr/bin/{PACKAGE}", "1024x768", app_id],
            capture_output=True, text=True, timeout=120)
        print(session.stdout + session.stderr, end="")
        check(session.returncode == 0, f"started from its menu entry: rc {session.returncode}")
    finally:
        removed = as_root("apt-get", "purge", "-y", PACKAGE)
        check(removed.returncode == 0 and not installed() and not Path(f"/usr/bin/{PACKAGE}")
              .exists(), f"apt-get purge: rc {removed.returncode} {removed.stderr.strip()[-500:]}")


def main(mode, deb, app_id, version):
    {"contents": check_contents, "install": check_install}[mode](str(Path(deb).resolve()),
                                                                app_id, version)
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
