"""What the programs that take pictures of the desktop program's windows
share: the README's picture (scripts/desktop_screenshot.py), the windows
beside the page's (tests/compare/desktop_windows.py) and beside another
release's (tests/other-release/capture_windows.py). The calculator is driven
as a user drives it, and a part of the screen is taken once it has settled."""

import subprocess

import pyatspi

from e2e_helpers import (BUTTON, TITLE, WORKED_EXAMPLE, WORKED_RESULTS, accessible_frame, centre,
                         client_geometry, find, menu_item, open_menu, poll, results, run, wait_for,
                         windows_named, xdotool)


def pointer_away():
    """The pointer off every window, so that nothing shows hovered."""
    xdotool("mousemove", "--sync", "0", "0")


def grab(path, where, timeout=10):
    """Saves the part of the screen at `where` (x, y, width, height, or a
    function that says it) as a picture at path, once two takes in a row
    agree: the window has drawn all it draws and nothing on it moves."""
    place = where if callable(where) else lambda: where
    pointer_away()

    def take():
        x, y, width, height = place()
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "+repage", "rgba:-"], check=True, capture_output=True).stdout
    taken = [take()]
    wait_for(lambda: taken.append(take()) or taken[-1] == taken[-2], f"{path} drawn", timeout)
    x, y, width, height = place()
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path)
    print(f"ok   {path}: {width} x {height}", flush=True)


class Calculator:
    """The program's calculator window, found on the screen and on the
    accessibility bus, and driven with xdotool."""

    def __init__(self, process, timeout=20.0):
        self.process = process
        self.window = wait_for(lambda: windows_named(TITLE), "the calculator window", timeout)[0]
        self.app, self.frame = wait_for(lambda: accessible_frame(process),
                                        "the calculator on the accessibility bus")
        # Screen pixels per unit of the accessibility bus's coordinates:
        # under a scale factor Qt may give them in its device-independent
        # pixels.
        bus_width = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
        self.scale = round(client_geometry(self.window)[2] / bus_width * 4) / 4
        self.fields = [wait_for(lambda n=n: find(self.frame, pyatspi.ROLE_TEXT, name=n),
                                f"field {n}") for n in ("A", "B", "C")]
        self.button = find(self.frame, pyatspi.ROLE_PUSH_BUTTON, name=BUTTON)
        self.bar = find(self.frame, pyatspi.ROLE_MENU_BAR)

    def extents(self, node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return tuple(round(value * self.scale) for value in (box.x, box.y, box.width, box.height))

    def click(self, node):
        x, y = centre(node)
        xdotool("mousemove", "--sync", str(round(x * self.scale)), str(round(y * self.scale)),
                "click", "1")

    def client(self):
        """The calculator's client area under its menu bar."""
        x, y, width, height = client_geometry(self.window)
        _, bar_y, _, bar_height = self.extents(self.bar)
        top = bar_y + bar_height
        return x, top, width, y + height - top

    def enter(self, field):
        self.click(field)
        wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), "the field's focus")

    def put(self, field, text, keys):
        """Clicks into the field and puts the text in with the keys. On a
        loaded machine a key is now and then lost on the way (these
        pictures are about pixels, not about typing): then once more."""
        def holds():
            return poll(lambda: field.queryText().getText(0, -1) == text, 5)
        self.enter(field)
        keys()
        if not holds():
            print(f"info {field.queryText().getText(0, -1)!r} put in for {text!r}; again",
                  flush=True)
            xdotool("key", "ctrl+a")
            keys()
            if not holds():
                raise SystemExit(f"FAIL {field.queryText().getText(0, -1)!r} put in for {text!r}")

    def type(self, field, text):
        self.put(field, text, lambda: xdotool("type", "--delay", "30", text))

    def paste(self, field, text):
        """Replaces the field's text with the clipboard's."""
        subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True, check=True)
        self.put(field, text, lambda: xdotool("key", "End", "shift+Home", "shift+Insert"))

    def type_worked_example(self):
        for field, text in zip(self.fields, WORKED_EXAMPLE):
            self.type(field, text)

    def calculate_worked_example(self):
        """Types the worked example and clicks the button; fails unless the
        results show."""
        self.type_worked_example()
        self.click(self.button)
        if not poll(lambda: results(self.frame) == WORKED_RESULTS, 5):
            raise SystemExit(f"FAIL the worked example's results read {results(self.frame)}")

    def showing_item(self, name):
        return menu_item(self.bar, self.app, name)

    def open_menu(self, path):
        """Opens the menu path's drop-down from the calculator in front;
        returns the path's item in it, if it names one."""
        xdotool("windowactivate", "--sync", str(self.window))
        return open_menu(self.bar, self.app, path, self.click)

    def choose(self, path):
        item = self.open_menu(path)
        if item is not None:
            self.click(item)

    def error_box(self):
        """The error box on the accessibility bus and its window, once shown."""
        box = wait_for(lambda: find(self.app, pyatspi.ROLE_ALERT) or
                       find(self.app, pyatspi.ROLE_DIALOG), "the error box")
        window = wait_for(lambda: [w for w in windows_named(TITLE) if w != self.window],
                          "its window")[0]
        return box, window
