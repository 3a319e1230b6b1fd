"""Minimises and restores the calculator quickly, over and over, with the
example, help and about windows open, under Xvfb with openbox: however the
window manager's map, unmap and state changes interleave, every secondary
window shown at the end has no task-bar entry of its own, and one the
window manager left minimised has one to come back from."""

from e2e_helpers import check, close_with_alt_f4, poll, run_session, xdotool
from secondary_windows_e2e import WINDOWS, Program, prop, shown

ROUNDS = 30
# Each storm loses a window to a badly timed map only now and then: enough
# storms for one run to catch that nearly always.
STORMS = 8


def settled(window, title):
    """Shown without a task-bar entry, or minimised with one."""
    states = prop(window, "_NET_WM_STATE")
    if "Iconic" in prop(window, "WM_STATE"):
        return "SKIP_TASKBAR" not in states and "minimised"
    return shown(title) == window and "_NET_WM_STATE_SKIP_TASKBAR" in states and "shown"


def storm(app):
    program = Program.started()
    main_window = program.main
    opened = {title: program.open(title) for title in WINDOWS}

    for number in range(1, STORMS + 1):
        # Without --sync: the next request goes out before the last is done.
        for _ in range(ROUNDS):
            xdotool("windowminimize", str(main_window))
            xdotool("windowactivate", str(main_window))
        xdotool("windowactivate", "--sync", str(main_window))
        poll(lambda: all(shown(t) for t in WINDOWS), 20)
        states = {title: poll(lambda w=window, t=title: settled(w, t), 20)
                  for title, window in opened.items()}
        if not all(states.values()) or number == STORMS:
            break
    for title, window in opened.items():
        if states[title]:
            check(True, f"{title}: {states[title]} after storm {number} "
                        f"({prop(window, '_NET_WM_STATE')})")
        elif shown(title) or "Iconic" in prop(window, "WM_STATE"):
            check(False, f"{title}: shown with a task-bar entry after storm {number} "
                         f"({prop(window, '_NET_WM_STATE')})")
        else:
            # Restoring the calculator brings back every window that was
            # open with it: one left neither shown nor minimised is lost.
            check(False, f"{title} did not come back after storm {number} "
                         f"({prop(window, 'WM_STATE')})")
    check(any(shown(t) for t in WINDOWS), "the secondary windows are back with the calculator")
    close_with_alt_f4(main_window, app)


if __name__ == "__main__":
    run_session(storm)
