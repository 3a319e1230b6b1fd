"""Run by tests/e2e/run_e2e.sh: shows each of the program's windows in turn
and saves the client area of each (the part Qt draws, without openbox's
frame) as a PNG into the directory named after the program:
  calculator-start, calculator-dropdown, calculator-worked, example, help,
  about, error-short, error-wrapped.
The same run on two releases gives pictures that compare_windows.py
compares pixel for pixel."""

import os
import subprocess
import sys
import time

import pyatspi

from e2e_helpers import (TITLE, accessible_frame, centre, client_geometry, find, poll, run,
                         run_session, wait_for, windows_named, xdotool)

WORKED_EXAMPLE = ("0,05", "0,184", "0,074")
RESULTS = ["COP = 0,156", "OP = 0,208", "XOP = 0,290"]
# Caption and menu path of each secondary window.
SECONDARY = {
    "example": ("Пример расчёта уровней Кастерби на недельном графике ФСК", ("Помощь", "Пример 1")),
    "help": ("Помощь", ("Помощь", "Пример 2")),
    "about": ("О программе", ("О программе",)),
}
# A text that cannot be read, long enough for its message to wrap in the
# box and short enough to need no scrolling.
WRAPPED = " ".join(["12a"] * 40)


def grab(window, name):
    """Saves the window's client area once two grabs in a row agree: the
    window has drawn itself and nothing on it moves any more."""
    out = os.path.join(sys.argv[2], f"{name}.png")
    last = None
    deadline = time.monotonic() + 10
    while True:
        x, y, width, height = client_geometry(window)
        picture = subprocess.run(["import", "-window", "root", "-crop",
                                  f"{width}x{height}+{x}+{y}", "+repage", "rgba:-"],
                                 check=True, capture_output=True).stdout
        if picture == last:
            break
        if time.monotonic() > deadline:
            raise SystemExit(f"FAIL {name} did not settle")
        last = picture
        time.sleep(0.2)
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", out)
    print(f"ok   {name}: {width} x {height}", flush=True)


def shown(title):
    found = windows_named(title)
    return found[0] if found else None


def accessibility_scale(window, frame):
    """Screen pixels per unit of the accessibility bus's coordinates: under a
    scale factor Qt may give them in its own device-independent pixels."""
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return round(client_geometry(window)[2] / extents.width * 4) / 4


def pointer_away():
    xdotool("mousemove", "--sync", "0", "0")


def capture(app):
    # Slow on a loaded machine: the first start in a fresh root builds caches.
    main = wait_for(lambda: shown(TITLE), "the calculator window", 60)
    accessible, frame = wait_for(lambda: accessible_frame(app), "the accessible frame")
    scale = accessibility_scale(main, frame)

    def click(node):
        x, y = centre(node)
        xdotool("mousemove", "--sync", str(round(x * scale)), str(round(y * scale)), "click", "1")
    fields = [wait_for(lambda n=n: find(frame, pyatspi.ROLE_TEXT, name=n), f"field {n}")
              for n in ("A", "B", "C")]
    button = find(frame, pyatspi.ROLE_PUSH_BUTTON, name="Посчитать")
    bar = find(frame, pyatspi.ROLE_MENU_BAR)

    def showing_item(name):
        item = find(accessible, pyatspi.ROLE_MENU_ITEM, name=name)
        return item if item and item.getState().contains(pyatspi.STATE_SHOWING) else None

    def choose(path):
        xdotool("windowactivate", "--sync", str(main))
        top = wait_for(lambda: find(bar, pyatspi.ROLE_MENU, name=path[0]) or
                       find(bar, pyatspi.ROLE_MENU_ITEM, name=path[0]), path[0])
        click(top)
        if len(path) > 1:
            item = wait_for(lambda: showing_item(path[1]), path[1], 5)
            pointer_away()
            return item
        return None

    pointer_away()
    grab(main, "calculator-start")

    # The drop-down lies inside the calculator's client area.
    choose(("Помощь", "Пример 1"))
    grab(main, "calculator-dropdown")
    xdotool("key", "Escape")
    wait_for(lambda: not showing_item("Пример 1"), "the drop-down to close", 5)

    def typed(field, text):
        return poll(lambda: field.queryText().getText(0, -1) == text, 5)

    def enter(field):
        click(field)
        wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), "the field's focus")

    for field, text in zip(fields, WORKED_EXAMPLE):
        enter(field)
        xdotool("type", "--delay", "30", text)
        # On a loaded machine a typed key is now and then lost on the way
        # (this is about pixels, not about typing): typed once more, over it.
        if not typed(field, text):
            print(f"info {field.queryText().getText(0, -1)!r} typed for {text!r}; again",
                  flush=True)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "30", text)
            if not typed(field, text):
                raise SystemExit(f"FAIL {field.queryText().getText(0, -1)!r} typed for {text!r}")
    click(button)
    if not poll(lambda: [find(frame, pyatspi.ROLE_LABEL, starts=p).name
                         for p in ("COP", "OP", "XOP")] == RESULTS, 5):
        raise SystemExit("FAIL the worked example's results did not show")
    pointer_away()
    grab(main, "calculator-worked")

    for name, (title, path) in SECONDARY.items():
        item = choose(path)
        if item is not None:
            click(item)
        window = wait_for(lambda t=title: shown(t), title)
        xdotool("windowactivate", "--sync", str(window))
        pointer_away()
        grab(window, name)
        xdotool("key", "alt+F4")
        wait_for(lambda t=title: shown(t) is None, f"{title} to hide", 5)

    for name, text in (("error-short", "12a"), ("error-wrapped", WRAPPED)):
        xdotool("windowactivate", "--sync", str(main))
        subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True, check=True)
        enter(fields[0])
        xdotool("key", "End", "shift+Home", "shift+Insert")
        if not typed(fields[0], text):
            print(f"info {fields[0].queryText().getText(0, -1)!r} pasted for {text!r}; again",
                  flush=True)
            xdotool("key", "End", "shift+Home", "shift+Insert")
            if not typed(fields[0], text):
                raise SystemExit(f"FAIL {text!r} not pasted")
        click(button)
        box = wait_for(lambda: windows_named(TITLE)[1:], "the error box")[0]
        pointer_away()
        grab(box, name)
        xdotool("key", "Return")
        wait_for(lambda: not windows_named(TITLE)[1:], "the box to close", 5)


if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    run_session(capture)
