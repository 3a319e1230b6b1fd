"""The body of scripts/desktop-screenshot.sh, run by tests/e2e/run_e2e.sh:
types the worked example, clicks the button and grabs the framed window."""

import sys

import pyatspi

from e2e_helpers import (TITLE, accessible_app, click, find, outer_frame, poll, results, run,
                         run_session, wait_for, windows_named, xdotool)

WORKED_EXAMPLE = ("0,05", "0,184", "0,074")
RESULTS = ["COP = 0,156", "OP = 0,208", "XOP = 0,290"]


def grab(app):
    window = wait_for(lambda: windows_named(TITLE), "the calculator window")[0]
    accessible = wait_for(lambda: accessible_app("kasterby-levels"), "the accessible application")
    frame = wait_for(lambda: find(accessible, pyatspi.ROLE_FRAME, name=TITLE), "the frame")
    fields = [wait_for(lambda n=n: find(frame, pyatspi.ROLE_TEXT, name=n), f"field {n}")
              for n in ("A", "B", "C")]
    for field, text in zip(fields, WORKED_EXAMPLE):
        click(field)
        xdotool("type", "--delay", "30", text)
    click(find(frame, pyatspi.ROLE_PUSH_BUTTON, name="Посчитать"))
    if not poll(lambda: results(frame) == RESULTS, 5):
        raise SystemExit(f"FAIL the results read {results(frame)}")
    # The pointer off the window, so that nothing shows hovered.
    xdotool("mousemove", "--sync", "0", "0")
    x, y, width, height = wait_for(lambda: outer_frame(window), "the window's frame")
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
        sys.argv[2])


if __name__ == "__main__":
    run_session(grab)
