"""Checks the packaged program with hardening-check (devscripts).

  hardening_test.py DEB COMPILE_COMMANDS

DEB is the package as users build it and COMPILE_COMMANDS the
compile_commands.json of the same build. hardening-check must find the
program position-independent, stack-protected, with read-only relocations
and immediate binding.

_FORTIFY_SOURCE shows in a program only as the checked variants of libc's
calls (__memcpy_chk and the like), which the compiler picks where it knows
the size of the destination. hardening-check reports it missing when no call
has one, as in this program, whose memcpy, memmove and memset copy into
memory of run-time size (strings, containers). Then the build's own commands
show it instead: every one defines _FORTIFY_SOURCE=2 and optimises, which
fortification needs.

The processor's control-flow protection (x86's CET: "Control flow
integrity"; Arm's BTI and PAC: "Branch Protection", which Debian 13's
hardening-check reports on every architecture) is asked for where this
release's dpkg-buildflags asks for it: on Debian 13, not on Debian 12.
Elsewhere the check is skipped, saying why. Where the C library's start-up
files (Scrt1.o, crti.o) carry no marking, as Debian 13's on amd64, the
linker marks no program, so the build's own commands show it instead.
"""

import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PACKAGE = "kasterby-levels"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


# The processor's control-flow protections: hardening-check's name for each,
# the compiler's flag that gives it, the option that leaves it unchecked, and
# the marking the linker gives a program whose every object has it.
CONTROL_FLOW = (("Control flow integrity", "-fcf-protection", "--nocfprotection",
                 "x86 feature: IBT"),
                ("Branch Protection", "-mbranch-protection", "--nobranchprotection",
                 "AArch64 feature: BTI"))


def compile_words(compile_commands):
    """Each compile of the build: its file's name and its words."""
    for entry in json.loads(Path(compile_commands).read_text()):
        yield (Path(entry["file"]).name,
               entry.get("command", " ".join(entry.get("arguments", []))).split())


def start_files_marked(marking):
    """Whether the C library's start-up files carry the marking: without it
    the linker marks no program, however its own code was compiled."""
    for name in ("Scrt1.o", "crti.o"):
        path = subprocess.run(["g++", f"-print-file-name={name}"], capture_output=True,
                              text=True, check=True).stdout.strip()
        notes = subprocess.run(["readelf", "-n", path], capture_output=True, text=True).stdout
        if marking not in notes:
            return False
    return True


def main(deb, compile_commands):
    flags = subprocess.run(["dpkg-buildflags", "--get", "CXXFLAGS"], capture_output=True,
                           text=True, check=True).stdout.split()
    known = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True).stdout
    options, seen_by_hardening_check, seen_in_compiles = [], [], []
    for feature, flag, option, marking in CONTROL_FLOW:
        if option not in known:
            continue
        if not any(word.startswith(flag) for word in flags):
            options.append(option)
            print(f"skipped {feature}: this release's dpkg-buildflags does not ask for {flag} "
                  "on this architecture")
        elif start_files_marked(marking):
            seen_by_hardening_check.append(feature)
        else:
            options.append(option)
            seen_in_compiles.append((feature, flag))

    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["dpkg-deb", "-x", deb, scratch], check=True)
        program = Path(scratch) / "usr" / "bin" / PACKAGE
        result = subprocess.run(["hardening-check", *options, "--nofortify", "--verbose",
                                 str(program)], capture_output=True, text=True)
    print(result.stdout + result.stderr, end="")
    check(result.returncode == 0, f"hardening-check: rc {result.returncode}")
    report = dict(re.findall(r"^ (\S[^:]*): (.*)$", result.stdout, re.MULTILINE))
    for feature in ("Position Independent Executable", "Stack protected",
                    "Read-only relocations", "Immediate binding", *seen_by_hardening_check):
        check(report.get(feature, "").startswith("yes"), f"{feature}: {report.get(feature)}")

    compiles = list(compile_words(compile_commands))
    for feature, flag in seen_in_compiles:
        # The program cannot show it: the linker marks none built here.
        lacking = [name for name, words in compiles
                   if not any(word.startswith(flag) for word in words)]
        check(compiles and not lacking,
              f"{feature}: all {len(compiles)} compiles have {flag}, which this release asks "
              f"for, though its C start-up files carry no marking, so that the linker marks no "
              f"program; not: {lacking}")

    fortify = report.get("Fortify Source functions", "")
    if not fortify.startswith("yes"):
        unfortified = []
        for name, words in compiles:
            levels = [word for word in words if re.fullmatch(r"-O(\d|s|z|g|fast)?", word)]
            if "-D_FORTIFY_SOURCE=2" not in words or "-U_FORTIFY_SOURCE" in words or \
                    not levels or levels[-1] == "-O0":
                unfortified.append(name)
        check(compiles and not unfortified,
              f"all {len(compiles)} compiles define _FORTIFY_SOURCE=2 and optimise; "
              f"not: {unfortified}")
        print(f"Fortify: hardening-check finds no checked call to show it ({fortify})")
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
