"""Runs the program twice under Xvfb with openbox, as is and under GTK's
dark Adwaita scheme through Qt's GTK platform theme, does the same in both,
and compares the pixels of the four windows, the open drop-down and the
error box (quoting a text with a right-to-left override): the desktop's
scheme must change none of them. Where KL_E2E_SHOTS names a directory, each
grab is also written there as an xwd file, to be looked at."""

import os
import subprocess
import sys

import pyatspi

from e2e_helpers import (DROP_DOWN_ITEMS, LAYOUT, PROGRAM_ENVIRONMENT, TITLE, check, failures, find,
                         poll, start_openbox, wait_for, windows_named, xdotool)
from secondary_windows_e2e import WINDOWS, shown
from window_capture import Calculator

SCHEMES = {
    "Qt's own": {},
    "GTK's dark Adwaita": dict(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark"),
}


def pixels(window, name=None):
    """The window's pixels as the X server holds them (xwd's data after its
    header and colour map), with its size."""
    dump = subprocess.run(["xwd", "-silent", "-id", str(window)], check=True,
                          capture_output=True).stdout
    shots = os.environ.get("KL_E2E_SHOTS")
    if shots and name:
        with open(os.path.join(shots, name.replace(" ", "-") + ".xwd"), "wb") as shot:
            shot.write(dump)
    field = [int.from_bytes(dump[i:i + 4], "big") for i in range(0, 100, 4)]
    header_size, width, height, colours = field[0], field[4], field[5], field[19]
    return (width, height), dump[header_size + 12 * colours:]


def popups(app, main_window):
    """The program's shown windows other than the calculator: an open menu."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)],
                           capture_output=True, text=True).stdout.split()
    return [int(window) for window in found if int(window) != main_window]


def listings(app):
    desktop = pyatspi.Registry.getDesktop(0)
    return sum(1 for index in range(desktop.childCount)
               if desktop.getChildAtIndex(index) is not None and
               desktop.getChildAtIndex(index).get_process_id() == app.pid)


def grab_everything(program, scheme, name):
    """Types the example, calculates, opens the error box and the other
    windows; the pixels of each, by name."""
    app = subprocess.Popen([program], env=dict(os.environ, **PROGRAM_ENVIRONMENT, **scheme))
    calculator = Calculator(app)
    main_window, accessible = calculator.window, calculator.app
    if scheme:
        check(poll(lambda: listings(app) == 2, 20),
              "GTK, loaded by the platform theme, lists the process on the bus too")
    calculator.calculate_worked_example()
    grabs = {}

    # The override would turn the box's own words around if it reached them.
    calculator.paste(calculator.fields[0], "\u202e1,5abc")
    calculator.click(calculator.button)
    box = calculator.error_box()[1]
    ok = wait_for(lambda: find(accessible, pyatspi.ROLE_PUSH_BUTTON, name="OK"), "its OK button")
    xdotool("mousemove", "--sync", "0", "0")
    grabs["error box"] = pixels(box, f"{name} error box")
    calculator.click(ok)
    wait_for(lambda: not windows_named(TITLE)[1:], "the box to close", 20)

    calculator.open_menu(LAYOUT["example"]["opener"][:1])
    wait_for(lambda: calculator.showing_item(DROP_DOWN_ITEMS[-1]), "the open drop-down", 5)
    menu = wait_for(lambda: popups(app, main_window), "the drop-down's window", 5)[0]
    xdotool("mousemove", "--sync", "0", "0")
    poll(lambda: False, 0.3)  # drawn without the pointer over an item
    grabs["open drop-down"] = pixels(menu, f"{name} open drop-down")
    xdotool("key", "Escape")
    wait_for(lambda: not calculator.showing_item(DROP_DOWN_ITEMS[-1]), "the drop-down to close", 5)

    for title, (_, _, path) in WINDOWS.items():
        calculator.choose(path)
        window = wait_for(lambda t=title: shown(t), title)
        xdotool("mousemove", "--sync", "0", "0")
        xdotool("windowactivate", "--sync", str(window))
        poll(lambda: False, 0.3)  # drawn after activation
        grabs[title] = pixels(window)
    xdotool("windowactivate", "--sync", str(main_window))
    poll(lambda: False, 0.3)
    grabs["calculator"] = pixels(main_window)
    xdotool("key", "alt+F4")
    check(app.wait(timeout=10) == 0, "the program ends with exit code 0")
    return grabs


if __name__ == "__main__":
    openbox = start_openbox()
    try:
        looks = {}
        for name, scheme in SCHEMES.items():
            looks[name] = grab_everything(sys.argv[1], scheme,
                                          "default" if not scheme else "dark")
        plain, dark = looks.values()
        for window in plain:
            size, data = plain[window]
            check(dark[window][0] == size and dark[window][1] == data,
                  f"{window}: {size[0]} x {size[1]} the same under both schemes")
    finally:
        openbox.terminate()
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")
