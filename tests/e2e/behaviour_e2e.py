"""The desktop's driver of the tables of what a user sees (tests/behaviour/),
which the page's browser tests run too: each row on a freshly started
program under Xvfb with openbox, typed and clicked with xdotool, read
through the accessibility bus."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from e2e_helpers import (PROGRAM_ENVIRONMENT, TITLE, accessible_frame, centre, check,
                         client_geometry, failures, find, outer_frame, poll, run, start_openbox,
                         wait_for, windows_named, xdotool)

TABLES = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "behaviour")
# The table's key names in xdotool's.
KEYS = {"Tab": "Tab", "Shift+Tab": "shift+Tab", "Enter": "Return", "Space": "space",
        "Escape": "Escape", "Backspace": "BackSpace"}
# Long enough for the program to take a key and redraw, so that an
# expectation that nothing happened is not read before it could have.
SETTLE = 0.15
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
        wait_for(lambda: windows_named(TITLE), "the calculator window")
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
                actual["errorBox"] = error_box_shown(box, actual["errorBox"],
                                                     expected["errorBox"] or {})
        if "clipped" in expected:
            actual["clipped"] = [None if want is None else self.clipped(prefixes)
                                 for want, prefixes in zip(expected["clipped"], LABEL_PREFIXES)]
        return actual

    def clipped(self, prefixes):
        """Whether the label shows its text cut, with the whole text as its
        tooltip (read as its description)."""
        for prefix in prefixes:
            node = find(self.frame, pyatspi.ROLE_LABEL, starts=prefix)
            if node is not None:
                return node.description == node.name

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

    def reference_message_pixels(self, refused):
        """The message as a calculator of its own draws it for that refused
        text (pasted into A, with 1 in B and C), started beside this one."""
        process = subprocess.Popen([sys.argv[1]], env=self.environment)
        try:
            reference = Calculator(process, self.compose_keys, self.environment)
            wait_for(lambda: reference.focus() != "nothing", "the reference's focus", 5)
            for step in ({"paste": refused, "into": "A"}, {"type": "1", "into": "B"},
                         {"type": "1", "into": "C"}, {"click": "button"}):
                reference.run(step)
            wait_for(reference.error_box, "the reference's error box", 5)
            time.sleep(SETTLE)
            return reference.message_pixels()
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
            time.sleep(SETTLE)
            held = poll(lambda: self.shown(expected) == expected, 3)
            shown = self.shown(expected)
            if held and drawn_as_refused is not None:
                drawn = self.message_pixels()
                if not drawn_alike(drawn, self.reference_message_pixels(drawn_as_refused)):
                    shown["errorBox"]["drawnAsRefused"] = "something else"
                    return False, shown
            return held, shown
        if "type" in step:
            if "into" in step:
                self.enter(step["into"])
            xdotool("type", "--delay", "30", "--", step["type"])
        elif "press" in step:
            xdotool("key", KEYS[step["press"]])
        elif "click" in step and step["click"] in ERROR_BOX_PLACES:
            click_in_error_box(self, step["click"])
        elif "click" in step:
            click(self.control(step["click"]))
        elif "paste" in step:
            subprocess.run(["xclip", "-selection", "clipboard"],
                           input=step["paste"] * step.get("times", 1), text=True, check=True)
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
        time.sleep(SETTLE)
        return True, None


def drawn_alike(drawn, reference):
    """Whether two pictures of the message (RGB bytes) are of one size and no
    pixel differs by more than half the range in a channel. A glyph set a
    fraction of a pixel apart, where the text runs are cut differently, only
    shades its edges otherwise; a glyph moved by a pixel or a word turned
    around differs by the full contrast."""
    return len(drawn) == len(reference) and all(
        abs(x - y) <= 127 for x, y in zip(drawn, reference))


# The places of the error box a step clicks besides its OK.
ERROR_BOX_PLACES = ("message", "icon", "caption", "beside the box")


def error_box_shown(box, shown, expected):
    """The error box as the expectation names it: its caption and message,
    and whether a scroll bar shows beside the message."""
    if "scrolls" in expected:
        shown["scrolls"] = any(
            bar.getState().contains(pyatspi.STATE_SHOWING) for bar in
            pyatspi.findAllDescendants(box, lambda n: n.getRole() == pyatspi.ROLE_SCROLL_BAR))
    return {key: value for key, value in shown.items() if key in expected}


def click_in_error_box(calculator, place):
    """Clicks the box's message, its icon, its caption (the frame's title bar)
    or the calculator window beside it, or the screen where the box covers
    the window."""
    box = wait_for(calculator.error_box, "the error box", 5)
    if place in ("message", "icon"):
        labels = sorted(pyatspi.findAllDescendants(box, lambda n: n.getRole() in (
            pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)), key=lambda n: centre(n)[0])
        click(labels[0] if place == "icon" else labels[-1])
        return
    window = wait_for(lambda: windows_named(TITLE)[1:], "the box window", 5)[0]
    x, y, width, height = wait_for(lambda: outer_frame(window), "the box's frame", 5)
    if place == "caption":
        top = client_geometry(window)[1] - y
        point = (x + width // 2, y + top // 2)
    else:
        cx, cy, cwidth, cheight = wait_for(lambda: outer_frame(windows_named(TITLE)[0]),
                                           "the calculator's frame", 5)
        beside = [(px, py) for px in range(cx + 4, cx + cwidth, 8)
                  for py in range(cy + 4, cy + cheight, 8)
                  if not (x <= px < x + width and y <= py < y + height)]
        point = beside[0] if beside else (2, 2)
    xdotool("mousemove", "--sync", str(point[0]), str(point[1]))
    xdotool("click", "1")


def bidi_rows(cases):
    """The cases of bidi_isolation.json as rows: the refused text pasted
    into A, 1 into B and C, and the box's message drawn as for the plain
    text. Texts of several lines stay out: a field holds one."""
    return [{"name": f"a refused text with {case['name']}", "steps": [
        {"paste": case["refused"], "into": "A"}, {"type": "1", "into": "B"},
        {"type": "1", "into": "C"}, {"click": "button"},
        {"expect": {"errorBox": {
            "caption": TITLE, "message": f"'{case['refused']}' is not a valid floating point value.",
            "drawnAsRefused": case["drawnAs"]}, "focus": "OK"}}]}
        for case in cases if not case.get("lines")]


def load_rows():
    rows = []
    for name in ("calculator.json", "error_box.json"):
        with open(os.path.join(TABLES, name), encoding="utf-8") as table:
            rows += json.load(table)["rows"]
    with open(os.path.join(TABLES, "bidi_isolation.json"), encoding="utf-8") as table:
        rows += bidi_rows(json.load(table)["cases"])
    # BEHAVIOUR_ROWS, a regular expression, picks rows by name.
    only = re.compile(os.environ.get("BEHAVIOUR_ROWS", ""))
    return [row for row in rows if only.search(row["name"])]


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
    rows = load_rows()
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
