"""Uses the calculator as a person would, under Xvfb with openbox: types
with the keyboard, clicks with the mouse, and reads the window through the
accessibility bus, as a screen reader does."""

import os
import subprocess
import time

import pyatspi

from e2e_helpers import (BUTTON, LAYOUT, TITLE, WORKED_EXAMPLE, WORKED_RESULTS, accessible_app,
                         caption, check, click, client_geometry, close_with_alt_f4, find,
                         outer_frame, poll, results, run, run_session, wait_for, windows_named,
                         xdotool)

# The sizes the build gives the window's icon, which ctest passes on.
if "KL_WINDOW_ICON_SIZES" not in os.environ:
    raise SystemExit("FAIL KL_WINDOW_ICON_SIZES (the build's icon sizes, as 16,22,...) is not set")
ICON_SIZES = [int(size) for size in os.environ["KL_WINDOW_ICON_SIZES"].split(",")]


def use_the_calculator(app):
    window = wait_for(lambda: windows_named(TITLE), "the calculator window")[0]

    check(caption(window) == f'_NET_WM_NAME(UTF8_STRING) = "{TITLE}"',
          f"caption: {caption(window)}")
    icons = poll(lambda: [size for size in ICON_SIZES if f"Icon ({size} x {size})"
                          in run("xprop", "-id", str(window), "_NET_WM_ICON")] == ICON_SIZES, 5)
    check(icons, f"the window carries the icon at {ICON_SIZES} px")
    # Centred, frame included, on the desktop when first shown.
    root = run("xwininfo", "-root")
    screen = [int(root.split(f"{side}:")[1].split()[0]) for side in ("Width", "Height")]

    def centred():
        outer = outer_frame(window)
        return outer and outer[:2] == ((screen[0] - outer[2]) // 2, (screen[1] - outer[3]) // 2)
    is_centred = poll(centred, 5)
    outer = outer_frame(window)
    check(is_centred, f"frame at {outer[0]}, {outer[1]}, outer size {outer[2]} x {outer[3]}, "
                      f"on a {screen[0]} x {screen[1]} desktop")

    accessible = wait_for(lambda: accessible_app("kasterby-levels"), "the accessible application")
    frame = wait_for(lambda: find(accessible, pyatspi.ROLE_FRAME, name=TITLE), "the frame")
    menu_bar = find(frame, pyatspi.ROLE_MENU_BAR)
    bar = menu_bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    _, client_top, width, height = client_geometry(window)
    under_bar = client_top + height - (bar.y + bar.height)
    check([width, under_bar] == LAYOUT["calculator"]["client"],
          f"client area under the menu bar: {width} x {under_bar} (menu bar {bar.height})")

    fields = [wait_for(lambda n=n: find(frame, pyatspi.ROLE_TEXT, name=n), f"field {n}")
              for n in ("A", "B", "C")]
    button = find(frame, pyatspi.ROLE_PUSH_BUTTON, name=BUTTON)
    check(button is not None, f"button {BUTTON}")

    # Focus, keys, the key filter, the results and the error box are rows of
    # tests/behaviour/calculator.json; here what the desktop alone shows.
    for field, typed in zip(fields, WORKED_EXAMPLE):
        click(field)
        xdotool("type", "--delay", "30", typed)
    # Keys with Alt or Super held are commands, and nothing takes these.
    click(fields[1])
    # A digit after them is the barrier: once it shows, they have been
    # handled, and whatever they typed would stand before it.
    xdotool("key", "End", "alt+minus", "super+a", "alt+shift+5", "alt+comma", "9")
    poll(lambda: fields[1].queryText().getText(0, -1).endswith("9"), 10)
    check(fields[1].queryText().getText(0, -1) == WORKED_EXAMPLE[1] + "9",
          f"Alt+minus, Super+a, Alt+Shift+5 and Alt+comma leave B as it was: "
          f"{fields[1].queryText().getText(0, -1)} (9 typed after them)")
    xdotool("key", "BackSpace")
    wait_for(lambda: fields[1].queryText().getText(0, -1) == WORKED_EXAMPLE[1], "the 9 deleted")
    click(button)
    expected = WORKED_RESULTS
    check(poll(lambda: results(frame) == expected, 5),
          f"results read through AT-SPI: {results(frame)}")
    notice = find(frame, pyatspi.ROLE_NOTIFICATION)
    check(notice is not None and notice.name == "; ".join(expected)
          and notice.getState().contains(pyatspi.STATE_SHOWING),
          f"the results are announced as a notification: {notice.name if notice else None}")

    paste_a_full_field(accessible, fields, button)
    close_with_alt_f4(window, app)


def paste_a_full_field(accessible, fields, button):
    """As much text as a field holds: the box comes, fits on the screen and
    holds the whole message, and the window takes input afterwards."""
    full = ("1234567890" * 3277)[:32767]
    subprocess.run(["xclip", "-selection", "clipboard"], input=full, text=True, check=True)
    click(fields[1])
    xdotool("key", "End", "shift+Home", "shift+Insert")
    check(poll(lambda: fields[1].queryText().characterCount == len(full), 5),
          f"pasted into B: {fields[1].queryText().characterCount} characters")
    started = time.monotonic()
    click(button)
    box = wait_for(lambda: find(accessible, pyatspi.ROLE_ALERT) or
                   find(accessible, pyatspi.ROLE_DIALOG), "the error box", 20)
    # Reported, not judged: timings belong in benchmarks.
    print(f"info the box came {time.monotonic() - started:.2f} s after the click", flush=True)
    view = find(box, pyatspi.ROLE_TEXT)
    # The view holds a long line in pieces of a few screen lines each.
    shown = view.queryText().getText(0, -1).replace("\n", "") if view else None
    check(shown == f"'{full}' is not a valid floating point value.",
          f"the box holds the whole message: {len(shown or '')} characters")
    box_window = wait_for(lambda: windows_named(TITLE)[1:], "the box window")[0]
    root = run("xwininfo", "-root")
    screen = [int(root.split(f"{side}:")[1].split()[0]) for side in ("Width", "Height")]
    x, y, width, height = wait_for(lambda: outer_frame(box_window), "the box's frame")
    check(x >= 0 and y >= 0 and x + width <= screen[0] and y + height <= screen[1],
          f"the box {width} x {height} at {x}, {y} lies on the {screen[0]} x {screen[1]} screen")
    click(find(box, pyatspi.ROLE_PUSH_BUTTON, name="OK"))
    wait_for(lambda: not windows_named(TITLE)[1:], "the box to close", 5)
    click(fields[2])
    xdotool("key", "End", "BackSpace", "7")
    check(poll(lambda: fields[2].queryText().getText(0, -1) == "0,077", 5),
          f"C takes input afterwards: {fields[2].queryText().getText(0, -1)}")


if __name__ == "__main__":
    run_session(use_the_calculator)
