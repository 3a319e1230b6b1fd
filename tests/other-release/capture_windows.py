"""Run by tests/e2e/run_e2e.sh: shows each of the program's windows in turn
and saves the client area of each (the part Qt draws, without openbox's
frame) as a PNG into the directory named after the program:
  calculator-start, calculator-dropdown, calculator-worked, example, help,
  about, error-short, error-wrapped.
The same run on two releases gives pictures that compare_windows.py
compares pixel for pixel."""

import os
import sys

from e2e_helpers import (CAPTIONS, LAYOUT, SECONDARY, TITLE, client_geometry, run_session,
                         wait_for, windows_named, xdotool)
from window_capture import Calculator, grab

# A text that cannot be read, long enough for its message to wrap in the
# box and short enough to need no scrolling.
WRAPPED = " ".join(["12a"] * 40)


def shown(title):
    found = windows_named(title)
    return found[0] if found else None


def capture(app):
    def grab_client(window, name):
        grab(os.path.join(sys.argv[2], f"{name}.png"), lambda: client_geometry(window))

    # Slow on a loaded machine: the first start in a fresh root builds caches.
    calculator = Calculator(app, timeout=60)
    main = calculator.window
    grab_client(main, "calculator-start")

    # The drop-down lies inside the calculator's client area.
    first = LAYOUT[SECONDARY[0]]["opener"]
    calculator.open_menu(first)
    grab_client(main, "calculator-dropdown")
    xdotool("key", "Escape")
    wait_for(lambda: not calculator.showing_item(first[-1]), "the drop-down to close", 5)

    calculator.calculate_worked_example()
    grab_client(main, "calculator-worked")

    for name in SECONDARY:
        title = CAPTIONS[name]
        calculator.choose(LAYOUT[name]["opener"])
        window = wait_for(lambda t=title: shown(t), title)
        xdotool("windowactivate", "--sync", str(window))
        grab_client(window, name)
        xdotool("key", "alt+F4")
        wait_for(lambda t=title: shown(t) is None, f"{title} to hide", 5)

    for name, text in (("error-short", "12a"), ("error-wrapped", WRAPPED)):
        xdotool("windowactivate", "--sync", str(main))
        calculator.paste(calculator.fields[0], text)
        calculator.click(calculator.button)
        _, box = calculator.error_box()
        grab_client(box, name)
        xdotool("key", "Return")
        wait_for(lambda: not windows_named(TITLE)[1:], "the box to close", 5)


if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    run_session(capture)
