"""Builds the Debian package twice from one commit and checks that the two
are the same, byte for byte.

  reproducible_package.py SOURCE_DIR OUTPUT_DIR [COMMIT]

Each build is what anyone who checks a package does: a clone of the commit
and `cmake --workflow --preset deb` in it. The two builds differ in what the
package must not depend on: the clone's path and its length, the time of the
clone and of the build, the files' times, the umask, the user's name and
home, the time zone and the locale. Both builds get no SOURCE_DATE_EPOCH, so
the time comes from the commit.

It builds a commit (HEAD unless named), not the working tree: a package is
checked against a commit, and a commit is what has a time. Uncommitted
changes are left out, and the test says so. Where the packages differ,
diffoscope shows how. The first package and its build's compile commands
are left in OUTPUT_DIR for the checks that follow (hardening-check, lintian).
"""

import hashlib
import io
import os
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path

PACKAGE = "kasterby-levels"
SKIPPED = 77


def git(directory, *arguments):
    return subprocess.run(["git", "-C", str(directory), *arguments], check=True,
                          capture_output=True, text=True).stdout.strip()


def ar_members(deb):
    """[(name, mtime, uid, gid, mode, data)] of a Debian package's ar archive."""
    data = Path(deb).read_bytes()
    if not data.startswith(b"!<arch>\n"):
        raise SystemExit(f"FAIL {deb} is no ar archive")
    members, offset = [], 8
    while offset < len(data):
        header = data[offset:offset + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), int(header[16:28]),
                        int(header[28:34] or 0), int(header[34:40] or 0),
                        int(header[40:48], 8), data[offset + 60:offset + 60 + size]))
        offset += 60 + size + size % 2
    return members


def check_times(deb, commit_time):
    """Every member of the package and of its two tar archives carries the
    commit's time and belongs to root."""
    wrong = []
    for name, mtime, uid, gid, _, data in ar_members(deb):
        if mtime != commit_time or uid or gid:
            wrong.append(f"{name}: time {mtime}, owner {uid}/{gid}")
        if name.startswith(("control.tar", "data.tar")):
            with tarfile.open(fileobj=io.BytesIO(data)) as archive:
                for entry in archive:
                    if entry.mtime != commit_time or entry.uid or entry.gid or \
                            entry.uname != "root" or entry.gname != "root":
                        wrong.append(f"{name} {entry.name}: time {entry.mtime}, owner "
                                     f"{entry.uname}/{entry.gname} ({entry.uid}/{entry.gid})")
    return wrong


def clone(source, commit, directory, umask):
    if directory.parent.exists():
        shutil.rmtree(directory.parent)
    directory.parent.mkdir(parents=True)
    # --shared borrows the source's objects, so any commit of it can be
    # checked out, even one that no branch holds.
    subprocess.run(["git", "clone", "--quiet", "--shared", "--no-checkout",
                    git(source, "rev-parse", "--path-format=absolute", "--git-common-dir"),
                    str(directory)], check=True, umask=umask)
    subprocess.run(["git", "-C", str(directory), "checkout", "--quiet", "--detach", commit],
                   check=True, umask=umask)


def set_file_times(tree, start):
    """Gives each file and folder of the tree its own time, an hour apart
    and in the opposite order of their names."""
    paths = sorted((path for path in tree.rglob("*") if ".git" not in path.parts), reverse=True)
    for index, path in enumerate(paths):
        os.utime(path, (start + 3600 * index, start + 3600 * index), follow_symlinks=False)


def build(tree, environment, umask, log):
    with open(log, "w") as output:
        result = subprocess.run(["cmake", "--workflow", "--preset", "deb"], cwd=tree,
                                env=environment, umask=umask, stdout=output,
                                stderr=subprocess.STDOUT)
    if result.returncode != 0:
        print(Path(log).read_text()[-4000:])
        raise SystemExit(f"FAIL cmake --workflow --preset deb in {tree}: rc {result.returncode}")
    built = tree / "build" / "app"
    packages = sorted(built.glob(f"{PACKAGE}_*.deb"))
    programs = [path for path in built.rglob(PACKAGE)
                if path.is_file() and "_CPack_Packages" not in path.parts]
    if len(packages) != 1 or len(programs) != 1:
        raise SystemExit(f"FAIL {built} holds packages {packages} and programs {programs}")
    return packages[0], programs[0]


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def main(source, output, commit="HEAD"):
    source, output = Path(source).resolve(), Path(output).resolve()
    if subprocess.run(["git", "-C", str(source), "rev-parse", "--git-dir"],
                      capture_output=True).returncode != 0:
        print(f"SKIP {source} is no git clone: there is no commit to build")
        raise SystemExit(SKIPPED)
    commit = git(source, "rev-parse", "--verify", f"{commit}^{{commit}}")
    commit_time = int(git(source, "log", "-1", "--format=%ct", commit))
    if commit == git(source, "rev-parse", "HEAD") and \
            git(source, "status", "--porcelain", "--untracked-files=no"):
        print(f"NOTE the working tree has uncommitted changes; this builds commit {commit} "
              "without them")

    base = {name: value for name, value in os.environ.items()
            if name not in ("SOURCE_DATE_EPOCH", "MAKEFLAGS", "CMAKE_BUILD_PARALLEL_LEVEL")}
    builds = (
        {"tree": output / "first" / PACKAGE, "umask": 0o022,
         "env": {"USER": "builder", "LOGNAME": "builder", "TZ": "UTC", "LC_ALL": "C.UTF-8"},
         "file_time": None},
        {"tree": output / "second-clone-at-a-longer-path" / "levels-checked", "umask": 0o002,
         "env": {"USER": "someone-else", "LOGNAME": "someone-else", "TZ": "Asia/Vladivostok",
                 "LC_ALL": "C"},
         "file_time": commit_time - 400 * 86400},
    )
    results = []
    for number, setup in enumerate(builds, 1):
        tree = setup["tree"]
        clone(source, commit, tree, setup["umask"])
        if setup["file_time"] is not None:
            set_file_times(tree, setup["file_time"])
        home = tree.parent / "home"
        home.mkdir()
        environment = dict(base, HOME=str(home), **setup["env"])
        results.append(build(tree, environment, setup["umask"], tree.parent / "build.log"))
        print(f"build {number}: {tree}, umask {setup['umask']:03o}, "
              f"user {setup['env']['USER']}, TZ {setup['env']['TZ']}")

    (first, first_program), (second, second_program) = results
    for label, one, other in (("package", first, second),
                              ("program", first_program, second_program)):
        print(f"{label}: {sha256(one)}  {one}\n{label}: {sha256(other)}  {other}")
    for stale in [*output.glob("*.deb"), output / "diffoscope.txt"]:
        stale.unlink(missing_ok=True)
    shutil.copy2(first, output / first.name)
    shutil.copy2(first.parent / "compile_commands.json", output)

    failures = []
    if first.read_bytes() != second.read_bytes():
        failures.append("the two packages differ")
        report = output / "diffoscope.txt"
        shown = subprocess.run(["diffoscope", "--no-progress", "--text", str(report),
                                str(first), str(second)], capture_output=True, text=True)
        print(report.read_text()[:30000] if report.exists() else "", shown.stderr[-2000:])
        print(f"(diffoscope's whole report: {report})")
    if first_program.read_bytes() != second_program.read_bytes():
        failures.append("the two programs built by the app preset differ")
    for deb in (first, second):
        wrong = check_times(deb, commit_time)
        if wrong:
            failures.append(f"{deb.name} carries other times or owners than the commit's "
                            f"({commit_time}) and root's: " + "; ".join(wrong[:10]))
    if failures:
        raise SystemExit("FAIL " + "\nFAIL ".join(failures))
    for setup in builds:
        shutil.rmtree(setup["tree"].parent)
    print(f"the same package from two clones of {commit}, "
          f"every member dated {commit_time} (the commit's time)")


if __name__ == "__main__":
    main(*sys.argv[1:])
