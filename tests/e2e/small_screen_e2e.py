"""Opens the example, help and about windows on a screen too small for
their fixed places, under Xvfb with openbox: each must lie wholly on the
screen, and its close box must close it."""

from e2e_helpers import (TITLE, accessible_app, check, close_with_alt_f4, find, outer_frame, poll,
                         run, run_session, wait_for)
from secondary_windows_e2e import WINDOWS, Program, close_box, shown

import pyatspi


def screen_size():
    info = run("xdpyinfo")
    return tuple(int(v) for v in info.split("dimensions:")[1].split()[0].split("x"))


def windows_fit_the_screen(app):
    width, height = screen_size()
    main_window = wait_for(lambda: shown(TITLE), "the calculator window")
    accessible = wait_for(lambda: accessible_app("kasterby-levels"), "the accessible application")
    wait_for(lambda: find(accessible, pyatspi.ROLE_FRAME, name=TITLE), "the frame")
    program = Program(accessible, main_window)

    for title in WINDOWS:
        window = program.open(title)

        def on_screen(w=window):
            frame = outer_frame(w)
            return frame and frame[0] >= 0 and frame[1] >= 0 and \
                frame[0] + frame[2] <= width and frame[1] + frame[3] <= height

        check(poll(on_screen, 20), f"{title}: frame {outer_frame(window)} on {width}x{height}")
        close_box(window)
        check(poll(lambda t=title: shown(t) is None, 20), f"{title}: its close box closes it")
    close_with_alt_f4(main_window, app)


if __name__ == "__main__":
    run_session(windows_fit_the_screen)
