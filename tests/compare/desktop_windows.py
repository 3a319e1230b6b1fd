"""The desktop's half of tests/compare/compare_windows.sh, run by
tests/e2e/run_e2e.sh under Xvfb with openbox: takes the program's windows in
the states the comparison names, each window's client area (less the
calculator's menu bar), the open drop-down and the error box's client, one
PNG each in OUT_DIR (the first argument after the program).
Each state starts from a program of its own, as the page's do."""

import json
import os
import subprocess
import sys

import pyatspi

from e2e_helpers import (CAPTIONS, LAYOUT, PROGRAM_ENVIRONMENT, SECONDARY, client_geometry, find,
                         run, start_openbox, wait_for, windows_named)
from window_capture import Calculator, grab

# A refused text short enough for one line, and one whose message is wider
# than the box may be (the page's grabber pastes the same).
SHORT_REFUSED = "12a"
LONG_REFUSED = "1" * 120 + "a"
OUT = sys.argv[2]


def picture(name):
    return os.path.join(OUT, f"{name}.png")


def write_parts(name, origin, parts):
    """Where each part of what was grabbed at `origin` lies in its picture."""
    with open(os.path.join(OUT, f"{name}.json"), "w", encoding="utf-8") as file:
        json.dump({part: [x - origin[0], y - origin[1], width, height]
                   for part, (x, y, width, height) in parts.items()}, file)


def in_a_program(body):
    process = subprocess.Popen([sys.argv[1]], env=dict(os.environ, **PROGRAM_ENVIRONMENT))
    try:
        program = Calculator(process)
        # At start the focus settles on the button once the window is active.
        wait_for(lambda: program.button.getState().contains(pyatspi.STATE_FOCUSED), "the focus", 5)
        body(program)
    finally:
        process.kill()
        process.wait()


def calculator(program):
    grab(picture("calculator-start"), program.client())
    program.calculate_worked_example()
    grab(picture("calculator-worked"), program.client())
    # The drop-down as it opens from the mouse: the union of its items.
    menu, example_item = LAYOUT["example"]["opener"]
    help_item = LAYOUT["help"]["opener"][1]
    program.open_menu((menu,))
    items = [program.extents(wait_for(lambda n=n: program.showing_item(n), n, 5))
             for n in (example_item, help_item)]
    left = min(x for x, _, _, _ in items)
    top = min(y for _, y, _, _ in items)
    right = max(x + w for x, _, w, _ in items)
    bottom = max(y + h for _, y, _, h in items)
    grab(picture("drop-down"), (left, top, right - left, bottom - top))
    write_parts("drop-down", (left, top), dict(zip(("exampleAction", "helpAction"), items)))


def secondary(name):
    caption = CAPTIONS[name]

    def body(program):
        program.choose(LAYOUT[name]["opener"])
        window = wait_for(lambda: windows_named(caption), caption)[0]
        wait_for(lambda: int(run("xdotool", "getactivewindow")) == window, f"{caption} active")
        grab(picture(name), client_geometry(window))
    return body


def refused(name, text):
    def body(program):
        program.type_worked_example()
        program.paste(program.fields[0], text)
        program.click(program.button)
        box, window = program.error_box()
        ok = find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK")
        wait_for(lambda: ok.getState().contains(pyatspi.STATE_FOCUSED), "OK focused", 5)
        client = client_geometry(window)
        grab(picture(name), client)
        # The message is a label, or a scrolled view when it is too long for
        # one; the label then stays, hidden.
        message = pyatspi.findDescendant(box, lambda node: node.getRole() in (
            pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT) and node.name.startswith("'") and
            node.getState().contains(pyatspi.STATE_SHOWING))
        icon = find(box, pyatspi.ROLE_IMAGE)
        write_parts(name, client[:2], {"icon": program.extents(icon),
                                       "message": program.extents(message),
                                       "okButton": program.extents(ok)})
    return body


def main():
    # Under load openbox now and then gives up at start with nothing said;
    # a second start takes.
    for attempt in range(3):
        try:
            openbox = start_openbox()
            break
        except SystemExit as failure:
            print(failure, file=sys.stderr)
            if attempt == 2:
                raise
    try:
        in_a_program(calculator)
        for name in SECONDARY:
            in_a_program(secondary(name))
        in_a_program(refused("error-short", SHORT_REFUSED))
        in_a_program(refused("error-wrapped", LONG_REFUSED))
    finally:
        openbox.terminate()
        openbox.wait(timeout=10)


if __name__ == "__main__":
    main()
