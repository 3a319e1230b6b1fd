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
release's dpkg-buildflags asks for it: on Debian 13, not on Debian 12, whose
C start-up files (crt1.o, crti.o) carry no marking, so that the linker marks
no program built there. Elsewhere the check is skipped, saying why.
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


def control_flow_checks():
    """hardening-check's options and the features it must find, by what this
    release's dpkg-buildflags asks for on this architecture."""
    flags = subprocess.run(["dpkg-buildflags", "--get", "CXXFLAGS"], capture_output=True,
                           text=True, check=True).stdout.split()
    known = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True).stdout
    options, features = [], []
    for feature, flag, option in (("Control flow integrity", "-fcf-protection", "--nocfprotection"),
                                  ("Branch Protection", "-mbranch-protection", "--nobranchprotection")):
        if option not in known:
            continue
        if any(word.startswith(flag) for word in flags):
            features.append(feature)
        else:
            options.append(option)
            print(f"skipped {feature}: this release's dpkg-buildflags does not ask for {flag} "
                  "on this architecture")
    return options, features


def main(deb, compile_commands):
    options, control_flow = control_flow_checks()
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["dpkg-deb", "-x", deb, scratch], check=True)
        program = Path(scratch) / "usr" / "bin" / PACKAGE
        result = subprocess.run(["hardening-check", *options, "--nofortify", "--verbose",
                                 str(program)], capture_output=True, text=True)
    print(result.stdout + result.stderr, end="")
    check(result.returncode == 0, f"hardening-check: rc {result.returncode}")
    report = dict(re.findall(r"^ (\S[^:]*): (.*)$", result.stdout, re.MULTILINE))
    for feature in ("Position Independent Executable", "Stack protected",
                    "Read-only relocations", "Immediate binding", *control_flow):
        check(report.get(feature, "").startswith("yes"), f"{feature}: {report.get(feature)}")

    fortify = report.get("Fortify Source functions", "")
    if not fortify.startswith("yes"):
        commands = json.loads(Path(compile_commands).read_text())
        unfortified = []
        for entry in commands:
            words = entry.get("command", " ".join(entry.get("arguments", []))).split()
            levels = [word for word in words if re.fullmatch(r"-O(\d|s|z|g|fast)?", word)]
            if "-D_FORTIFY_SOURCE=2" not in words or "-U_FORTIFY_SOURCE" in words or \
                    not levels or levels[-1] == "-O0":
                unfortified.append(Path(entry["file"]).name)
        check(commands and not unfortified,
              f"all {len(commands)} compiles define _FORTIFY_SOURCE=2 and optimise; "
              f"not: {unfortified}")
        print(f"Fortify: hardening-check finds no checked call to show it ({fortify})")
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
