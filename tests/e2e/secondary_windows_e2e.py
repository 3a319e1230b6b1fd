"""Opens the example, help and about windows from the calculator's menu
with the mouse under Xvfb with openbox, and checks what the window manager
is told of them: caption, size, place, task-bar state, and that they hide
when closed and come back where they were."""

import subprocess

import pyatspi

from e2e_helpers import (LAYOUT, SECONDARY, TITLE, accessible_app, check, choose, client_geometry,
                         close_with_alt_f4, find, outer_frame, poll, run, run_session,
                         wait_for, windows_named, xdotool)

EXAMPLE, HELP, ABOUT = (LAYOUT[name]["caption"] for name in SECONDARY)
# Caption: whether the form gives a dialog frame.
DIALOG_FRAME = {LAYOUT[name]["caption"]: LAYOUT[name]["dialogFrame"] for name in SECONDARY}
# Caption: client size, the frame's top-left corner, the menu path.
WINDOWS = {
    LAYOUT[name]["caption"]: (tuple(LAYOUT[name]["client"]), tuple(LAYOUT[name]["place"]),
                              tuple(LAYOUT[name]["opener"]))
    for name in SECONDARY
}


def prop(window, name):
    return subprocess.run(["xprop", "-id", str(window), name],
                          capture_output=True, text=True).stdout.strip()


def stacking():
    """Managed windows from bottom to top."""
    out = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in out.split("#")[1].replace(",", " ").split()]


def shown(title):
    found = windows_named(title)
    return found[0] if found else None


class Program:
    def __init__(self, accessible, main):
        self.accessible = accessible
        self.main = main
        self.frame = find(accessible, pyatspi.ROLE_FRAME, name=TITLE)
        self.bar = find(self.frame, pyatspi.ROLE_MENU_BAR)

    @classmethod
    def started(cls):
        """The calculator, once its window is shown and its frame is on the
        accessibility bus."""
        main = wait_for(lambda: shown(TITLE), "the calculator window")
        accessible = wait_for(lambda: accessible_app("kasterby-levels"), "the accessible application")
        wait_for(lambda: find(accessible, pyatspi.ROLE_FRAME, name=TITLE), "the frame")
        return cls(accessible, main)

    def choose(self, path):
        """Chooses a menu command with the mouse, the calculator in front."""
        xdotool("windowactivate", "--sync", str(self.main))
        choose(self.bar, self.accessible, path)

    def open(self, title):
        """Opens the window of that caption from the menu; returns it once
        shown."""
        self.choose(WINDOWS[title][2])
        return wait_for(lambda: shown(title), title)


def close_box(window):
    """Clicks the close box at the right end of openbox's title bar."""
    x, y, width, _ = outer_frame(window)
    xdotool("mousemove", "--sync", str(x + width - 11), str(y + 10), "click", "1")


def drag_title(window, dx, dy):
    x, y, width, _ = outer_frame(window)
    grab_x, grab_y = x + width // 3, y + 10
    xdotool("mousemove", "--sync", str(grab_x), str(grab_y), "mousedown", "1")
    xdotool("mousemove", "--sync", str(grab_x + dx // 2), str(grab_y + dy // 2))
    xdotool("mousemove", "--sync", str(grab_x + dx), str(grab_y + dy), "mouseup", "1")


def open_the_other_windows(app):
    program = Program.started()
    main_window = program.main

    opened = {}
    for title, (size, place, _) in WINDOWS.items():
        window = opened[title] = program.open(title)
        check(tuple(client_geometry(window)[2:]) == size,
              f"{title}: client size {client_geometry(window)[2:]}")
        check(poll(lambda w=window: outer_frame(w) and outer_frame(w)[:2] == place, 5),
              f"{title}: frame at {outer_frame(window)[:2]}")
        state = prop(window, "_NET_WM_STATE")
        check("_NET_WM_STATE_SKIP_TASKBAR" in state, f"{title}: no task-bar entry ({state})")
        check("not found" in prop(window, "WM_TRANSIENT_FOR"), f"{title}: transient for nobody")
        kind = prop(window, "_NET_WM_WINDOW_TYPE")
        check(kind.endswith("_NET_WM_WINDOW_TYPE_NORMAL"), f"{title}: {kind}")
        check(poll(lambda w=window: stacking()[-1] == w, 5), f"{title}: in front")
        # A dialog frame's caption has no icon; a single border's shows the
        # program's. Openbox writes its own default icon onto a window that
        # sets none: only the program's counts.
        programs = prop(window, "_NET_WM_ICON") == prop(main_window, "_NET_WM_ICON")
        shows = "the program's icon" if programs else "no icon of the program's"
        check(programs != DIALOG_FRAME[title], f"{title}: {shows}")

    check("SKIP_TASKBAR" not in prop(main_window, "_NET_WM_STATE"),
          "the calculator keeps its task-bar entry")
    xdotool("windowactivate", "--sync", str(main_window))
    check(poll(lambda: stacking()[-1] == main_window, 5),
          "the calculator can lie in front of the other windows")

    # Closed with the close box, it hides; from the menu it comes back
    # where the user had moved it.
    about = opened[ABOUT]
    xdotool("windowactivate", "--sync", str(about))
    drag_title(about, -100, 60)
    moved = poll(lambda: outer_frame(about)[:2] != WINDOWS[ABOUT][1] and outer_frame(about)[:2], 5)
    about_place = WINDOWS[ABOUT][1]
    check(moved == (about_place[0] - 100, about_place[1] + 60), f"about window dragged to {moved}")
    for title, window in opened.items():
        xdotool("windowactivate", "--sync", str(window))
        close_box(window)
        check(poll(lambda t=title: shown(t) is None, 5), f"{title}: hidden by its close box")
    check(app.poll() is None, "the program runs on with only the calculator open")
    for title, (size, place, path) in WINDOWS.items():
        program.choose(path)
        window = wait_for(lambda t=title: shown(t), f"{title} again")
        expected = moved if title == ABOUT else place
        check(poll(lambda w=window: outer_frame(w) and outer_frame(w)[:2] == expected, 5),
              f"{title}: back at {outer_frame(window)[:2]}")
        check("_NET_WM_STATE_SKIP_TASKBAR" in prop(window, "_NET_WM_STATE"),
              f"{title}: still no task-bar entry")

    # A minimised help window has a task-bar entry to come back from, and
    # stays minimised when chosen again.
    help_window = shown(HELP)
    xdotool("windowminimize", "--sync", str(help_window))
    check(poll(lambda: "SKIP_TASKBAR" not in prop(help_window, "_NET_WM_STATE"), 5),
          f"minimised help window in the task bar ({prop(help_window, '_NET_WM_STATE')})")
    program.choose(WINDOWS[HELP][2])
    check(poll(lambda: "_NET_WM_STATE_HIDDEN" in prop(help_window, "_NET_WM_STATE"), 2) and
          "Iconic" in prop(help_window, "WM_STATE"), "chosen again, it stays minimised")
    xdotool("windowactivate", "--sync", str(help_window))
    check(poll(lambda: "SKIP_TASKBAR" in prop(help_window, "_NET_WM_STATE"), 5),
          "restored, it leaves the task bar again")

    # Minimising the calculator takes the open windows along; restoring it
    # brings them back.
    xdotool("windowminimize", "--sync", str(main_window))
    check(poll(lambda: all(shown(t) is None for t in WINDOWS), 5),
          "minimising the calculator hides the other windows")
    xdotool("windowactivate", "--sync", str(main_window))
    check(poll(lambda: all(shown(t) for t in WINDOWS), 5),
          "restoring the calculator brings them back")
    check(all("_NET_WM_STATE_SKIP_TASKBAR" in prop(shown(t), "_NET_WM_STATE") for t in WINDOWS),
          "still without task-bar entries of their own")

    # Closing the calculator ends the program, the other windows open.
    close_with_alt_f4(main_window, app)


if __name__ == "__main__":
    run_session(open_the_other_windows)
