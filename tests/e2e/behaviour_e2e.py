"""The desktop's driver of the table of what a user sees in the calculator
window (tests/behaviour/calculator.json), which the page's browser tests run
too: each row on a freshly started program under Xvfb with openbox, typed
and clicked with xdotool, read through the accessibility bus."""

import json
import os
import subprocess
import sys
import tempfile

import pyatspi

from e2e_helpers import (PROGRAM_ENVIRONMENT, TITLE, accessible_frame, centre, check,
                         event_barrier, failures, find, poll, run, start_openbox, wait_for,
                         windows_named, xdotool)

TABLE = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "behaviour",
                     "calculator.json")
# The table's key names in xdotool's.
KEYS = {"Tab": "Tab", "Shift+Tab": "shift+Tab", "Enter": "Return", "Space": "space",
        "Escape": "Escape", "Backspace": "BackSpace"}
# Each result label by its prefix before and after the first calculation.
LABEL_PREFIXES = (("СОР", "COP"), ("ОР", "OP"), ("ХОР", "XOP"))
# The keys that compose the table's n-th composed text: Qt's compose input
# method, reading a Compose file of the driver's own, commits the whole text
# at the last key. They start with F12, which the X server's keymap holds:
# Multi_key is in no keymap of its own there, and xdotool's mapping of it for
# one key stroke can be undone before the program reads the key.
COMPOSE_KEYS = [("F12", "q", letter) for letter in "abcdefghijklmnopqrstuvwxyz"]


def compose_file(texts):
    """A Compose file with a sequence for each text; returns its path and
    the keys that compose each text."""
    keys = dict(zip(texts, COMPOSE_KEYS))
    with tempfile.NamedTemporaryFile("w", suffix=".Compose", delete=False,
                                     encoding="utf-8") as rules:
        for text, sequence in keys.items():
            quoted = text.replace("\\", "\\\\").replace('"', '\\"')
            rules.write(" ".join(f"<{key}>" for key in sequence) + f' : "{quoted}"\n')
    return rules.name, keys


def window_of(process):
    """The calculator window of the process, once it is shown."""
    for window in windows_named(TITLE):
        if run("xprop", "-id", str(window), "_NET_WM_PID").split("=")[-1].strip() == str(
                process.pid):
            return window
    return None


def click(node):
    """Clicks the middle of the node. xdotool's --sync waits for the pointer
    to move, which it never does when it is there already."""
    x, y = centre(node)
    if run("xdotool", "getmouselocation").split()[:2] != [f"x:{x}", f"y:{y}"]:
        xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")


class Calculator:
    """The calculator window and its error box as the accessibility bus
    shows them."""

    def __init__(self, process, compose_keys, environment):
        self.process = process
        self.compose_keys = compose_keys
        self.environment = environment
        self.window = wait_for(lambda: window_of(process), "the calculator window")
        self.app, self.frame = wait_for(lambda: accessible_frame(process), "the calculator frame")
        self.fields = {name: wait_for(lambda n=name: find(self.frame, pyatspi.ROLE_TEXT, name=n),
                                      f"field {name}") for name in ("A", "B", "C")}
        self.button = find(self.frame, pyatspi.ROLE_PUSH_BUTTON, name="Посчитать")

    def error_box(self):
        return find(self.app, pyatspi.ROLE_ALERT) or find(self.app, pyatspi.ROLE_DIALOG)

    def control(self, name):
        if name == "button":
            return self.button
        if name == "OK":
            box = wait_for(self.error_box, "the error box", 5)
            return find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK")
        return self.fields[name]

    def label(self, prefixes):
        for prefix in prefixes:
            node = find(self.frame, pyatspi.ROLE_LABEL, starts=prefix)
            if node is not None:
                return node.name
        return None

    def focus(self):
        box = self.error_box()
        candidates = dict(self.fields, button=self.button)
        if box is not None:
            candidates["OK"] = find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK")
        for name, node in candidates.items():
            if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED):
                return name
        return "nothing"

    def shown(self, expected):
        """The part of what the window shows that the expectation names."""
        actual = {}
        if "fields" in expected:
            actual["fields"] = [self.fields[n].queryText().getText(0, -1) for n in ("A", "B", "C")]
        if "labels" in expected:
            actual["labels"] = [None if want is None else self.label(prefixes)
                                for want, prefixes in zip(expected["labels"], LABEL_PREFIXES)]
        if "focus" in expected:
            actual["focus"] = self.focus()
        if "errorBox" in expected:
            box = self.error_box()
            if box is None:
                actual["errorBox"] = None
            else:
                label = self.message_label(box)
                actual["errorBox"] = {"caption": box.name,
                                      "message": label.name if label else None}
        return actual

    def message_label(self, box=None):
        box = box or self.error_box()
        return next(iter(pyatspi.findAllDescendants(
            box, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith(("'", "F")))),
            None)

    def message_pixels(self):
        """The error box's message as drawn on the screen."""
        extents = self.message_label().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return subprocess.run(["import", "-window", "root", "-crop",
                               f"{extents.width}x{extents.height}+{extents.x}+{extents.y}",
                               "rgb:-"], check=True, capture_output=True).stdout

    def drawn_as_refused(self, refused):
        """Whether the message is drawn as a calculator of its own draws it
        for that refused text (pasted into A, with 1 in B and C), started
        beside this one; both boxes are read until they agree or time runs
        out."""
        process = subprocess.Popen([sys.argv[1]], env=self.environment)
        try:
            reference = Calculator(process, self.compose_keys, self.environment)
            wait_for(lambda: reference.focus() != "nothing", "the reference's focus", 5)
            for step in ({"paste": refused, "into": "A"}, {"type": "1", "into": "B"},
                         {"type": "1", "into": "C"}, {"click": "button"}):
                reference.run(step)
            wait_for(reference.error_box, "the reference's error box", 5)
            return poll(lambda: self.message_pixels() == reference.message_pixels(), 5)
        finally:
            process.kill()
            process.wait()

    def enter(self, field):
        """Clicks into the field and moves to the end of its text."""
        click(self.fields[field])
        xdotool("key", "End")

    def run(self, step):
        if "expect" in step:
            expected = dict(step["expect"])
            drawn_as_refused = None
            if expected.get("errorBox"):
                expected["errorBox"] = dict(expected["errorBox"])
                drawn_as_refused = expected["errorBox"].pop("drawnAsRefused", None)
            # Every step before has been handled: what did not happen by
            # now never will, and what did may still be reaching the
            # accessibility bus.
            event_barrier(self.window)
            held = poll(lambda: self.shown(expected) == expected, 3)
            shown = self.shown(expected)
            if held and drawn_as_refused is not None:
                if not self.drawn_as_refused(drawn_as_refused):
                    shown["errorBox"]["drawnAsRefused"] = "something else"
                    return False, shown
            return held, shown
        if "type" in step:
            if "into" in step:
                self.enter(step["into"])
            xdotool("type", "--delay", "30", "--", step["type"])
        elif "press" in step:
            xdotool("key", KEYS[step["press"]])
        elif "click" in step:
            click(self.control(step["click"]))
        elif "paste" in step:
            subprocess.run(["xclip", "-selection", "clipboard"], input=step["paste"], text=True,
                           check=True)
            self.enter(step["into"])
            xdotool("key", "shift+Home", "shift+Insert")
        elif "clear" in step:
            self.enter(step["clear"])
            xdotool("key", "shift+Home", "BackSpace")
        elif "compose" in step:
            self.enter(step["into"])
            xdotool("key", *self.compose_keys[step["compose"]])
        else:
            raise ValueError(f"unknown step {step}")
        # The next step finds the window as this one left it.
        event_barrier(self.window)
        return True, None


def run_row(row, compose_rules, compose_keys):
    # Input through Qt's compose input method, as an input method's commit.
    environment = dict(os.environ, **PROGRAM_ENVIRONMENT, QT_IM_MODULE="compose",
                       XCOMPOSEFILE=compose_rules)
    process = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        calculator = Calculator(process, compose_keys, environment)
        # At start the focus settles once the window is active.
        wait_for(lambda: calculator.focus() != "nothing", "the focus in the window", 5)
        for index, step in enumerate(row["steps"], 1):
            try:
                held, shown = calculator.run(step)
            except (KeyError, ValueError, NotImplementedError) as error:
                check(False, f"{row['name']}, step {index} {json.dumps(step, ensure_ascii=False)}: "
                             f"{error!r}")
                return
            if not held:
                check(False, f"{row['name']}, step {index}: expected "
                             f"{json.dumps(step['expect'], ensure_ascii=False)}, shown "
                             f"{json.dumps(shown, ensure_ascii=False)}")
                return
        check(True, row["name"])
    finally:
        process.kill()
        process.wait()


def main():
    with open(TABLE, encoding="utf-8") as table:
        rows = json.load(table)["rows"]
    composed = list(dict.fromkeys(step["compose"] for row in rows for step in row["steps"]
                                  if "compose" in step))
    compose_rules, compose_keys = compose_file(composed)
    openbox = start_openbox()
    try:
        for row in rows:
            run_row(row, compose_rules, compose_keys)
    finally:
        openbox.terminate()
        openbox.wait(timeout=10)
        os.unlink(compose_rules)
    if failures:
        raise SystemExit(f"{len(failures)} of {len(rows)} rows failed")


if __name__ == "__main__":
    main()
