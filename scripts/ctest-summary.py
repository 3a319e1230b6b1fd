#!/usr/bin/env python3
"""Prints what a ctest run did, from its JUnit report: the counts, then
each skipped test with its reason (the last line of its output that says
"skip", else its last line), which ctest's console shows only as
"***Skipped", and the checks that passing tests skipped (their lines that
begin with "skipped").

  ctest-summary.py PHASE JUNIT [SUMMARY]

The same lines are appended to SUMMARY, the file that ./test.sh prints at
its end.
"""

import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    said = [line for line in lines if "skip" in line.lower()]
    return (said or lines or ["(it gave no reason)"])[-1]


def main(phase, junit, summary=None):
    cases = ElementTree.parse(junit).getroot().iter("testcase")
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    skips, failures = [], []
    for case in cases:
        name = case.get("name")
        if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            counts["skipped"] += 1
            skips.append(f"  skipped {name}: {reason(case.findtext('system-out'))}")
        elif case.find("failure") is not None or case.get("status") == "fail":
            counts["failed"] += 1
            failures.append(f"  failed {name}")
        else:
            counts["passed"] += 1
            # A check of a passing test that does not apply here says so.
            skips += [f"  {name}: {line.strip()}"
                      for line in (case.findtext("system-out") or "").splitlines()
                      if line.lower().startswith("skipped")]
    lines = [f"{phase}: {sum(counts.values())} tests, {counts['passed']} passed, "
             f"{counts['failed']} failed, {counts['skipped']} skipped", *failures, *skips]
    print("\n".join(lines))
    if summary:
        with open(summary, "a", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
