"""Minimises and restores the calculator quickly, over and over, with the
example, help and about windows open, under Xvfb with openbox: however the
window manager's map, unmap and state changes interleave, every secondary
window shown at the end has no task-bar entry of its own, and one the
window manager left minimised has one to come back from."""

from e2e_helpers import check, close_with_alt_f4, poll, run_session, wait_for, xdotool
from secondary_windows_e2e import WINDOWS, Program, prop, shown

ROUNDS = 30


def storm(app):
    program = Program.started()
    main_window = program.main
    opened = {}
    for title, (_, _, path) in WINDOWS.items():
        program.choose(path)
        opened[title] = wait_for(lambda t=title: shown(t), title)

    # Without --sync: the next request goes out before the last is done.
    for _ in range(ROUNDS):
        xdotool("windowminimize", str(main_window))
        xdotool("windowactivate", str(main_window))
    xdotool("windowactivate", "--sync", str(main_window))
    poll(lambda: all(shown(t) for t in WINDOWS), 20)
    for title, window in opened.items():
        def settled(w=window, t=title):
            """Shown without a task-bar entry, or minimised with one."""
            states = prop(w, "_NET_WM_STATE")
            if "Iconic" in prop(w, "WM_STATE"):
                return "SKIP_TASKBAR" not in states and "minimised"
            return shown(t) == w and "_NET_WM_STATE_SKIP_TASKBAR" in states and "shown"

        state = poll(settled, 20)
        if state:
            check(True, f"{title}: {state} ({prop(window, '_NET_WM_STATE')})")
        elif shown(title) or "Iconic" in prop(window, "WM_STATE"):
            check(False, f"{title}: shown with a task-bar entry ({prop(window, '_NET_WM_STATE')})")
        else:
            # Restoring the calculator brings back every window that was
            # open with it: one left neither shown nor minimised is lost.
            check(False, f"{title} did not come back ({prop(window, 'WM_STATE')})")
    check(any(shown(t) for t in WINDOWS), "the secondary windows are back with the calculator")
    close_with_alt_f4(main_window, app)


if __name__ == "__main__":
    run_session(storm)
