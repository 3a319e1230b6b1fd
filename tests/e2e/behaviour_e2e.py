"""The desktop's driver of the tables of what a user sees (tests/behaviour/,
every table there), which the page's browser tests run too: each row on a
freshly started program under Xvfb with the window manager named on the
command line (openbox or mutter), typed and clicked with xdotool, read
through the accessibility bus and the window manager's properties."""

import glob
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

from e2e_helpers import (BAR_ITEMS, BUTTON, CAPTIONS, DROP_DOWN_ITEMS, LABEL_PREFIXES, LAYOUT,
                         PROGRAM_ENVIRONMENT, TITLE, WINDOW_BUTTONS, WINDOW_MANAGERS,
                         accessible_frame, centre, check, client_geometry, close_box_point,
                         event_barrier, failures, find, frame_extents, menu_item, outer_frame,
                         poll, run, wait_for, windows_named, xdotool)

BEHAVIOUR = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "behaviour")

TABLES = sorted(glob.glob(os.path.join(BEHAVIOUR, "*.json")))
# The table's key names in xdotool's.
KEYS = {"Tab": "Tab", "Shift+Tab": "shift+Tab", "Enter": "Return", "Space": "space",
        "Escape": "Escape", "Backspace": "BackSpace", "F10": "F10", "Alt": "alt", "Up": "Up",
        "Down": "Down", "Left": "Left", "Right": "Right", "1": "1", "2": "2", "Alt+F4": "alt+F4",
        "Home": "Home", "End": "End", "Shift+Home": "shift+Home", "Ctrl+A": "ctrl+a",
        "Ctrl+C": "ctrl+c", "Ctrl+V": "ctrl+v", "Ctrl+X": "ctrl+x", "Shift+Insert": "shift+Insert",
        "Ctrl+Insert": "ctrl+Insert", "Shift+Delete": "shift+Delete"}
# How often a dragged window is looked at until it stays put.
SETTLE = 0.15
# How long a person takes to aim at a button of a window that has just come
# up: the pointer is on it for that long before the click.
AIM = 0.5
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


def click_at(x, y):
    """Clicks the point. xdotool's --sync waits for the pointer to move,
    which it never does when it is there already."""
    if run("xdotool", "getmouselocation").split()[:2] != [f"x:{x}", f"y:{y}"]:
        xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")


def click(node):
    """Clicks the middle of the node."""
    click_at(*centre(node))


def prop(window, *names):
    return subprocess.run(["xprop", "-id", str(window), *names],
                          capture_output=True, text=True).stdout.strip()


class Calculator:
    """The calculator window and its error box as the accessibility bus
    shows them."""

    def __init__(self, process, compose_keys, environment, window_manager):
        self.process = process
        self.compose_keys = compose_keys
        self.environment = environment
        self.window_manager = window_manager
        self.calculator_window = wait_for(lambda: window_of(process), "the calculator window")
        self.app, self.frame = wait_for(lambda: accessible_frame(process), "the calculator frame")
        self.fields = {name: wait_for(lambda n=name: find(self.frame, pyatspi.ROLE_TEXT, name=n),
                                      f"field {name}") for name in ("A", "B", "C")}
        self.button = find(self.frame, pyatspi.ROLE_PUSH_BUTTON, name=BUTTON)
        self.bar = find(self.frame, pyatspi.ROLE_MENU_BAR)
        # Where each window was left: where it first showed, or where the
        # last drag put it.
        self.places = {}

    def windows(self):
        """This program's windows that the window manager holds, by the
        table's names, each with its state: shown or minimised. A hidden
        window is withdrawn from the window manager and missing here."""
        found = {}
        clients = run("xprop", "-root", "_NET_CLIENT_LIST")
        for window in clients.split("#", 1)[1].replace(",", " ").split() if "#" in clients else ():
            props = prop(window, "_NET_WM_PID", "_NET_WM_NAME", "WM_STATE")
            if f"_NET_WM_PID(CARDINAL) = {self.process.pid}\n" not in props + "\n":
                continue
            for name, title in CAPTIONS.items():
                if f'_NET_WM_NAME(UTF8_STRING) = "{title}"' in props.splitlines():
                    found[name] = (int(window, 16),
                                   "minimised" if "Iconic" in props else "shown")
        return found

    def window(self, name):
        return wait_for(lambda: self.windows().get(name), f"the {name} window", 5)[0]

    def place(self, name):
        """The top-left corner of the window's frame on the screen."""
        return outer_frame(self.window(name))[:2]

    def active(self):
        out = run("xprop", "-root", "_NET_ACTIVE_WINDOW")
        active = int(out.split("#")[1].split(",")[0], 16) if "#" in out else 0
        return next((name for name, (window, _) in self.windows().items() if window == active),
                    "nothing")

    def menu_item(self, name):
        return menu_item(self.bar, self.app, name)

    def drop_down(self):
        return any(self.menu_item(name) is not None for name in DROP_DOWN_ITEMS)

    def drop_down_edge(self):
        """The edge of its bar item ("Помощь") the open drop-down lines up
        with, below the item: left, right, or where it is."""
        bar_item = self.menu_item(LAYOUT["example"]["opener"][0])
        item = bar_item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        first = self.menu_item(DROP_DOWN_ITEMS[0])
        if first is None:
            return "closed"
        menu = first.parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return drop_down_edge((item.x, item.y, item.width, item.height),
                              (menu.x, menu.y, menu.width, menu.height))

    def bar_layout(self):
        """The bar's items from the left, and the edge they start from."""
        items = sorted(((self.menu_item(name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS),
                         name) for name in BAR_ITEMS), key=lambda item: item[0].x)
        bar = self.bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        left_gap = items[0][0].x - bar.x
        right_gap = bar.x + bar.width - (items[-1][0].x + items[-1][0].width)
        return {"order": [name for _, name in items],
                "side": "left" if left_gap <= right_gap else "right"}

    def error_box(self):
        return find(self.app, pyatspi.ROLE_ALERT) or find(self.app, pyatspi.ROLE_DIALOG)

    def control(self, name):
        if name == "button":
            return self.button
        if name == "OK":
            box = wait_for(self.error_box, "the error box", 5)
            return find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK")
        if name in BAR_ITEMS or name in DROP_DOWN_ITEMS:
            return wait_for(lambda: self.menu_item(name), f"the menu item {name}", 5)
        if name in WINDOW_BUTTONS:
            return find(self.app, pyatspi.ROLE_PUSH_BUTTON, name=name)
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
        for name in WINDOW_BUTTONS:
            candidates[name] = find(self.app, pyatspi.ROLE_PUSH_BUTTON, name=name)
        for name, node in candidates.items():
            if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED):
                return name
        # In the menu no widget has the keyboard: the bar or its drop-down
        # does, and its current item says where.
        for name in DROP_DOWN_ITEMS + BAR_ITEMS:
            node = self.menu_item(name)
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
        if "dropDown" in expected:
            actual["dropDown"] = self.drop_down()
        if "dropDownEdge" in expected:
            actual["dropDownEdge"] = self.drop_down_edge()
        if "windows" in expected:
            windows = self.windows()
            actual["windows"] = {name: windows[name][1] if name in windows else "hidden"
                                 for name in expected["windows"]}
        if "active" in expected:
            actual["active"] = self.active()
        if "unmoved" in expected:
            actual["unmoved"] = [name for name in expected["unmoved"]
                                 if self.place(name) == self.places[name]]
        if "bar" in expected:
            actual["bar"] = self.bar_layout()
        if "errorBox" in expected:
            box = self.error_box()
            if box is None:
                actual["errorBox"] = None
            else:
                label = self.message_label(box)
                actual["errorBox"] = {"caption": box.name,
                                      "message": label.name if label else None}
                if "asWideAsCalculator" in (expected["errorBox"] or {}):
                    actual["errorBox"]["asWideAsCalculator"] = (
                        client_geometry(self.box_window())[2] >=
                        client_geometry(self.calculator_window)[2])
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
        return None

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
            reference = Calculator(process, self.compose_keys, self.environment,
                                   self.window_manager)
            # mutter keeps a window that no user's action started behind the
            # active one; the user brings it to the front.
            xdotool("windowactivate", "--sync", str(reference.window("calculator")))
            wait_for(lambda: reference.focus() != "nothing", "the reference's focus", 5)
            for step in ({"paste": refused, "into": "A"}, {"type": "1", "into": "B"},
                         {"type": "1", "into": "C"}, {"click": "button"}):
                reference.run(step)
            wait_for(reference.error_box, "the reference's error box", 5)
            return poll(lambda: drawn_alike(self.message_pixels(), reference.message_pixels()), 5)
        finally:
            process.kill()
            process.wait()

    def caption_point(self, name):
        """The middle of the window's caption, a third of the way along it,
        clear of the icon and the boxes."""
        window = self.window(name)
        x, y, width, _ = outer_frame(window)
        return x + width // 3, y + frame_extents(window)[2] // 2

    def drag(self, name, by):
        """Drags the window by its caption, in small moves as a hand does."""
        x, y = self.caption_point(name)
        xdotool("mousemove", "--sync", str(x), str(y), "mousedown", "1")
        for step in range(1, 9):
            xdotool("mousemove", "--sync", str(x + by[0] * step // 8),
                    str(y + by[1] * step // 8))
        xdotool("mouseup", "1")
        # Where it ends up, once it stays put: the screen's edge may stop it
        # short of where the pointer went.
        window = self.window(name)
        last = None
        for _ in range(50):
            time.sleep(SETTLE)
            place = outer_frame(window)[:2]
            if place == last:
                break
            last = place
        self.places[name] = last

    def box_window(self):
        """The error box's window: the other one under the program's title."""
        return wait_for(lambda: [w for w in windows_named(TITLE) if w != self.calculator_window],
                        "the box window", 5)[0]

    def click_in_error_box(self, place):
        """Clicks the box's message, its icon, its caption (the frame's title
        bar) or the calculator window beside it, or the screen where the box
        covers the window."""
        box = wait_for(self.error_box, "the error box", 5)
        if place in ("message", "icon"):
            labels = sorted(pyatspi.findAllDescendants(box, lambda n: n.getRole() in (
                pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)), key=lambda n: centre(n)[0])
            click(labels[0] if place == "icon" else labels[-1])
            return
        window = self.box_window()
        x, y, width, height = wait_for(lambda: outer_frame(window), "the box's frame", 5)
        if place == "caption":
            point = (x + width // 2, y + frame_extents(window)[2] // 2)
        else:
            cx, cy, cwidth, cheight = outer_frame(self.calculator_window)
            beside = [(px, py) for px in range(cx + 4, cx + cwidth, 8)
                      for py in range(cy + 4, cy + cheight, 8)
                      if not (x <= px < x + width and y <= py < y + height)]
            point = beside[0] if beside else (2, 2)
        click_at(*point)

    def no_control_point(self, place):
        """A point that hits no control: in the targets' group below its
        labels, in the calculator's background right of that group or under
        the data group left of the button, or the middle of a picture of the
        help window or of a label of the about window, where their forms
        put them."""
        if place in ("Цели", "right of Цели"):
            # The calculator's client, placed by C: C's place on the screen
            # less its place in the form.
            form = LAYOUT["calculator"]
            rects = {item["name"]: item["rect"] for item in form["controls"]}
            field = self.fields["C"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            left = field.x - rects["dataGroup"][0] - rects["editC"][0]
            top = field.y - rects["dataGroup"][1] - rects["editC"][1]
            group, label = rects["targetsGroup"], rects["xopLabel"]
            if place == "Цели":
                # Below the last label, half way to the group's bottom edge.
                return (left + group[0] + label[0] + 5,
                        top + (group[1] + label[1] + label[3] + group[1] + group[3]) // 2)
            # Half way between the group's right edge and the window's.
            return (left + (group[0] + group[2] + form["client"][0]) // 2,
                    top + group[1] + group[3] // 2)
        if place == "under Данные":
            field = self.fields["C"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return field.x - 20, centre(self.button)[1]
        window, control = NO_CONTROL_PLACES[place]
        left, top, width, height = next(item["rect"] for item in LAYOUT[window]["controls"]
                                        if item["name"] == control)
        x, y = client_geometry(self.window(window))[:2]
        return x + left + width // 2, y + top + height // 2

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
            event_barrier(self.calculator_window)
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
        elif "click" in step and step["click"] in ERROR_BOX_PLACES:
            self.click_in_error_box(step["click"])
        elif "click" in step and step["click"] in NO_CONTROL_PLACES:
            click_at(*self.no_control_point(step["click"]))
        elif "click" in step and step["click"] in WINDOW_BUTTONS:
            # A button of a window just shown: mutter loses a click that comes
            # in the moment after it has mapped a window, and the window then
            # takes no click until it is shown again (Qt 6.8). A person sees
            # the window first, then aims: the pointer goes onto the button,
            # and the click comes once the window has been there a moment.
            button = self.control(step["click"])
            x, y = centre(button)
            xdotool("mousemove", "--sync", str(x), str(y))
            time.sleep(AIM)
            click(button)
        elif "click" in step:
            click(self.control(step["click"]))
        elif "clickCaption" in step:
            click_at(*self.caption_point(step["clickCaption"]))
        elif "closeBox" in step:
            name = step["closeBox"]
            window = self.window(name)
            click_at(*close_box_point(self.window_manager, window))
            # mutter now and then drops a click on the close box of a window
            # it has just framed, as a hand's first click can be lost; the
            # user clicks again on the box, still there, and the row's
            # expectation still fails if the window does not close.
            if not poll(lambda: name not in self.windows(), 2):
                click_at(*close_box_point(self.window_manager, window))
        elif "minimise" in step:
            # The window manager's own minimising, which its minimise box asks
            # for: mutter draws none by default. mutter now and then drops
            # the request for a window it has just shown, as it drops a click
            # on such a window's close box (below); it is asked again, as the
            # user would click the box again, and the row's expectation still
            # fails if the window does not go.
            name = step["minimise"]
            xdotool("windowminimize", "--sync", str(self.window(name)))
            if not poll(lambda: self.windows().get(name, (0, ""))[1] == "minimised", 2):
                xdotool("windowminimize", "--sync", str(self.window(name)))
        elif "restore" in step:
            # As the task bar restores a window.
            xdotool("windowactivate", "--sync", str(self.window(step["restore"])))
        elif "drag" in step:
            self.drag(step["drag"], step["by"])
        elif "paste" in step:
            subprocess.run(["xclip", "-selection", "clipboard"],
                           input=step["paste"] * step.get("times", 1) + step.get("end", ""),
                           text=True, check=True)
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
        # The next step finds the windows as this one left them.
        event_barrier(self.calculator_window)
        return True, None


def drop_down_edge(item, menu):
    """Which edge of the item (x, y, width, height) the menu lines up with,
    within two pixels, lying below it; else where the menu is."""
    if menu[1] < item[1] + item[3] - 2:
        return f"beside the item at {menu[:2]}"
    if abs(menu[0] - item[0]) <= 2:
        return "left"
    if abs(menu[0] + menu[2] - item[0] - item[2]) <= 2:
        return "right"
    return f"from {menu[0]} to {menu[0] + menu[2]}, the item from {item[0]} to {item[0] + item[2]}"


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
# The places a step clicks that hit no control: the calculator's, found
# by its controls, and the other windows' by their forms' controls.
NO_CONTROL_PLACES = {"Цели": None, "right of Цели": None, "under Данные": None,
                     "help picture": ("help", "inputPicture"),
                     "about label": ("about", "versionLabel")}


def full_lines(box):
    """Whether every line of the box's message but its last is full: the
    character after it would not fit, measured against the widest line.
    The characters' places come from the view of a long message, or the
    label of a short one; line breaks and marks, which take no room, are
    left out."""
    text = (find(box, pyatspi.ROLE_TEXT) or next(iter(pyatspi.findAllDescendants(
        box, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("'"))))).queryText()
    lines = []
    for offset in range(text.characterCount):
        x, y, width, _ = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        if width <= 0:
            continue
        if lines and lines[-1]["y"] == y:
            lines[-1]["end"] = x + width
        else:
            lines.append({"y": y, "start_width": width, "end": x + width})
    widest = max(line["end"] for line in lines)
    return all(line["end"] + following["start_width"] > widest
               for line, following in zip(lines, lines[1:]))


def error_box_shown(box, shown, expected):
    """The error box as the expectation names it: its caption and message,
    and whether a scroll bar shows beside the message."""
    if "fullLines" in expected:
        shown["fullLines"] = full_lines(box)
    if "scrolls" in expected:
        shown["scrolls"] = any(
            bar.getState().contains(pyatspi.STATE_SHOWING) for bar in
            pyatspi.findAllDescendants(box, lambda n: n.getRole() == pyatspi.ROLE_SCROLL_BAR))
    return {key: value for key, value in shown.items() if key in expected}


def bidi_rows(cases):
    """The cases of bidi_isolation.json as rows: the refused text pasted
    into A, 1 into B and C, and the box's message drawn as for the plain
    text. Texts of several lines stay out: a field holds one."""
    return [{"name": f"bidi_isolation.json: a refused text with {case['name']}", "steps": [
        {"paste": case["refused"], "into": "A"}, {"type": "1", "into": "B"},
        {"type": "1", "into": "C"}, {"click": "button"},
        {"expect": {"errorBox": {
            "caption": TITLE, "message": f"'{case['refused']}' is not a valid floating point value.",
            "drawnAsRefused": case["drawnAs"]}, "focus": "OK"}}]}
        for case in cases if not case.get("lines")]


def screenshot(name):
    """The screen as a failed row left it, for whoever reads the log."""
    with tempfile.NamedTemporaryFile(prefix="behaviour-", suffix=".png", delete=False) as shot:
        subprocess.run(["import", "-window", "root", shot.name], check=False)
        print(f"     the screen after {name!r}: {shot.name}", flush=True)


def run_row(row, compose_rules, compose_keys, window_manager):
    # Input through Qt's compose input method, as an input method's commit;
    # the row's locale as the desktop session sets it.
    environment = dict(os.environ, **PROGRAM_ENVIRONMENT, QT_IM_MODULE="compose",
                       XCOMPOSEFILE=compose_rules)
    if "locale" in row:
        environment["LANG"] = row["locale"].replace("-", "_") + ".UTF-8"
    process = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        calculator = Calculator(process, compose_keys, environment, window_manager)
        # At start the focus settles once the window is active.
        wait_for(lambda: calculator.focus() != "nothing", "the focus in the window", 5)
        calculator.places["calculator"] = calculator.place("calculator")
        for index, step in enumerate(row["steps"], 1):
            try:
                held, shown = calculator.run(step)
            except (KeyError, ValueError, NotImplementedError, SystemExit) as error:
                check(False, f"{row['name']}, step {index} {json.dumps(step, ensure_ascii=False)}: "
                             f"{error!r}")
                screenshot(row["name"])
                return
            if not held:
                screenshot(row["name"])
                check(False, f"{row['name']}, step {index}: expected "
                             f"{json.dumps(step['expect'], ensure_ascii=False)}, shown "
                             f"{json.dumps(shown, ensure_ascii=False)}")
                return
        check(True, row["name"])
    finally:
        process.kill()
        process.wait()


def main():
    window_manager = sys.argv[2] if len(sys.argv) > 2 else "openbox"
    rows = []
    for path in TABLES:
        with open(path, encoding="utf-8") as table:
            # A file of rows is a table; the others here are data (layout.json).
            rows += [dict(row, name=f"{os.path.basename(path)}: {row['name']}")
                     for row in json.load(table).get("rows", [])]
    # The bidirectional cases are the window test's data; their cases of one
    # line run as rows too.
    with open(os.path.join(BEHAVIOUR, "bidi_isolation.json"), encoding="utf-8") as cases:
        rows += bidi_rows(json.load(cases)["cases"])
    # Further arguments pick the rows whose names hold any of them.
    if len(sys.argv) > 3:
        rows = [row for row in rows if any(part in row["name"] for part in sys.argv[3:])]
    composed = list(dict.fromkeys(step["compose"] for row in rows for step in row["steps"]
                                  if "compose" in step))
    compose_rules, compose_keys = compose_file(composed)
    manager = WINDOW_MANAGERS[window_manager]()
    started = time.monotonic()
    try:
        for row in rows:
            run_row(row, compose_rules, compose_keys, window_manager)
    finally:
        manager.terminate()
        manager.wait(timeout=10)
        os.unlink(compose_rules)
    print(f"{len(rows)} rows under {window_manager} in {time.monotonic() - started:.0f} s")
    if failures:
        raise SystemExit(f"{len(failures)} of {len(rows)} rows failed")


if __name__ == "__main__":
    main()
