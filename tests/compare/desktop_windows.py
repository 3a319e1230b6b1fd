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

from e2e_helpers import (LAYOUT, PROGRAM_ENVIRONMENT, TITLE, accessible_frame, click, client_geometry,
                         find, results, run, start_openbox, wait_for, windows_named,
                         xdotool)

WORKED_EXAMPLE = ("0,05", "0,184", "0,074")
RESULTS = ["COP = 0,156", "OP = 0,208", "XOP = 0,290"]
# A refused text short enough for one line, and one whose message is wider
# than the box may be (the page's grabber pastes the same).
SHORT_REFUSED = "12a"
LONG_REFUSED = "1" * 120 + "a"
OUT = sys.argv[2]


def grab(name, x, y, width, height):
    """Takes the part of the screen once two takes in a row are the same:
    the window has drawn all it draws."""
    # The pointer off every window, so that nothing shows hovered.
    xdotool("mousemove", "--sync", "0", "0")
    path = os.path.join(OUT, f"{name}.png")

    def take():
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "+repage", "rgb:-"], check=True, capture_output=True).stdout
    taken = [take()]
    wait_for(lambda: taken.append(take()) or taken[-1] == taken[-2], f"{name} drawn", 10)
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path)


def write_parts(name, origin, parts):
    """Where each part of what was grabbed at `origin` lies in its picture."""
    with open(os.path.join(OUT, f"{name}.json"), "w", encoding="utf-8") as file:
        json.dump({part: [x - origin[0], y - origin[1], width, height]
                   for part, (x, y, width, height) in parts.items()}, file)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


class Program:
    def __init__(self):
        self.process = subprocess.Popen([sys.argv[1]], env=dict(os.environ, **PROGRAM_ENVIRONMENT))
        self.window = wait_for(lambda: windows_named(TITLE), "the calculator window")[0]
        self.app, self.frame = wait_for(lambda: accessible_frame(self.process),
                                        "the calculator on the accessibility bus")
        self.fields = [wait_for(lambda n=n: find(self.frame, pyatspi.ROLE_TEXT, name=n), f"field {n}")
                       for n in ("A", "B", "C")]
        self.button = find(self.frame, pyatspi.ROLE_PUSH_BUTTON, name=next(
            control["text"] for control in LAYOUT["calculator"]["controls"]
            if control["name"] == "calculateButton"))
        # At start the focus settles on the button once the window is active.
        wait_for(lambda: self.button.getState().contains(pyatspi.STATE_FOCUSED), "the focus", 5)

    def stop(self):
        self.process.kill()
        self.process.wait()

    def client(self):
        """The calculator's client area under its menu bar."""
        x, y, width, height = client_geometry(self.window)
        _, bar_y, _, bar_height = extents(find(self.frame, pyatspi.ROLE_MENU_BAR))
        top = bar_y + bar_height
        return x, top, width, y + height - top

    def type_worked_example(self):
        for field, text in zip(self.fields, WORKED_EXAMPLE):
            click(field)
            xdotool("type", "--delay", "30", text)

    def choose(self, path):
        bar = find(self.frame, pyatspi.ROLE_MENU_BAR)
        top = wait_for(lambda: find(bar, pyatspi.ROLE_MENU, name=path[0]) or
                       find(bar, pyatspi.ROLE_MENU_ITEM, name=path[0]), path[0])
        click(top)
        if len(path) > 1:
            click(wait_for(lambda: self.showing_item(path[1]), path[1], 5))

    def showing_item(self, name):
        item = find(self.app, pyatspi.ROLE_MENU_ITEM, name=name)
        return item if item and item.getState().contains(pyatspi.STATE_SHOWING) else None


def in_a_program(body):
    program = Program()
    try:
        body(program)
    finally:
        program.stop()


def calculator(program):
    grab("calculator-start", *program.client())
    program.type_worked_example()
    click(program.button)
    wait_for(lambda: results(program.frame) == RESULTS, "the worked example's results", 5)
    grab("calculator-worked", *program.client())
    # The drop-down as it opens from the mouse: the union of its items.
    menu, example_item = LAYOUT["example"]["opener"]
    help_item = LAYOUT["help"]["opener"][1]
    program.choose((menu,))
    items = [extents(wait_for(lambda n=n: program.showing_item(n), n, 5))
             for n in (example_item, help_item)]
    left = min(x for x, _, _, _ in items)
    top = min(y for _, y, _, _ in items)
    right = max(x + w for x, _, w, _ in items)
    bottom = max(y + h for _, y, _, h in items)
    grab("drop-down", left, top, right - left, bottom - top)
    write_parts("drop-down", (left, top), dict(zip(("exampleAction", "helpAction"), items)))


def secondary(name):
    caption = LAYOUT[name]["caption"]

    def body(program):
        program.choose(LAYOUT[name]["opener"])
        window = wait_for(lambda: windows_named(caption), caption)[0]
        wait_for(lambda: int(run("xdotool", "getactivewindow")) == window, f"{caption} active")
        grab(name, *client_geometry(window))
    return body


def refused(name, text):
    def body(program):
        program.type_worked_example()
        subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True, check=True)
        click(program.fields[0])
        xdotool("key", "End", "shift+Home", "shift+Insert")
        click(program.button)
        box = wait_for(lambda: find(program.app, pyatspi.ROLE_ALERT) or
                       find(program.app, pyatspi.ROLE_DIALOG), "the error box", 5)
        window = wait_for(lambda: windows_named(TITLE)[1:] and
                          [w for w in windows_named(TITLE) if w != program.window], "its window")[0]
        wait_for(lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK").getState().contains(
            pyatspi.STATE_FOCUSED), "OK focused", 5)
        client = client_geometry(window)
        grab(name, *client)
        # The message is a label, or a scrolled view when it is too long for
        # one; the label then stays, hidden.
        message = pyatspi.findDescendant(box, lambda node: node.getRole() in (
            pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT) and node.name.startswith("'") and
            node.getState().contains(pyatspi.STATE_SHOWING))
        message_box = extents(message)
        icon = find(box, pyatspi.ROLE_IMAGE)
        write_parts(name, client[:2], {"icon": extents(icon), "message": message_box,
                                       "okButton": extents(find(box, pyatspi.ROLE_PUSH_BUTTON,
                                                                name="OK"))})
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
        for name in ("example", "help", "about"):
            in_a_program(secondary(name))
        in_a_program(refused("error-short", SHORT_REFUSED))
        in_a_program(refused("error-wrapped", LONG_REFUSED))
    finally:
        openbox.terminate()
        openbox.wait(timeout=10)


if __name__ == "__main__":
    main()
