"""Runs the program in a Wayland session (weston's headless backend): with
only WAYLAND_DISPLAY it must run on Wayland itself, calculate and open its
other windows without a warning; with an X server named too (DISPLAY, as
XWayland gives), it must run on X11, where it can centre its window. The
program is driven through the accessibility bus: the headless compositor
has no input devices."""

import os
import signal
import subprocess
import sys
import tempfile

import pyatspi

from e2e_helpers import (BUTTON, CAPTIONS, LAYOUT, PROGRAM_ENVIRONMENT, SECONDARY, TITLE,
                         WORKED_EXAMPLE, WORKED_RESULTS, accessible_frame, check, close_with_alt_f4,
                         control_text, failures, find, outer_frame, poll, results, run,
                         start_openbox, wait_for, windows_named)

SOCKET = "kasterby-e2e"


def platform_plugin(app):
    """The Qt platform plugin the process has loaded."""
    with open(f"/proc/{app.pid}/maps") as maps:
        loaded = maps.read()
    return [name for name in ("libqwayland", "libqxcb") if name in loaded]


def showing(accessible, title):
    window = find(accessible, pyatspi.ROLE_DIALOG, name=title) or \
        find(accessible, pyatspi.ROLE_FRAME, name=title)
    return window is not None and window.getState().contains(pyatspi.STATE_SHOWING)


def press(node):
    node.queryAction().doAction(0)


def wayland_alone(runtime):
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "QT_QPA_PLATFORM")}
    environment.update(PROGRAM_ENVIRONMENT, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET,
                       XDG_SESSION_TYPE="wayland")
    del environment["QT_QPA_PLATFORM"]
    errors = tempfile.TemporaryFile(mode="w+")
    app = subprocess.Popen([sys.argv[1]], env=environment, stderr=errors)
    accessible, frame = wait_for(lambda: accessible_frame(app), "the calculator on Wayland")
    plugin = platform_plugin(app)
    print(f"info Wayland alone: {plugin}", flush=True)
    check(plugin == ["libqwayland"], f"Wayland alone: runs on Wayland ({plugin})")

    for name, typed in zip(("A", "B", "C"), WORKED_EXAMPLE):
        find(frame, pyatspi.ROLE_TEXT, name=name).queryEditableText().setTextContents(typed)
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, name=BUTTON))
    check(poll(lambda: results(frame) == WORKED_RESULTS, 20), f"results: {results(frame)}")

    for window in SECONDARY:
        title = CAPTIONS[window]
        press(find(accessible, pyatspi.ROLE_MENU_ITEM, name=LAYOUT[window]["opener"][-1]))
        check(poll(lambda t=title: showing(accessible, t), 20), f"{title}: opened on Wayland")
    about = find(accessible, pyatspi.ROLE_DIALOG, name=CAPTIONS["about"])
    press(find(about, pyatspi.ROLE_PUSH_BUTTON, name=control_text("about", "closeButton")))
    check(poll(lambda: not showing(accessible, CAPTIONS["about"]), 20), "the about window closes")

    # Nothing but the compositor could close the other windows: stopped
    # here, the program must have said nothing.
    app.send_signal(signal.SIGTERM)
    app.wait(timeout=10)
    errors.seek(0)
    said = errors.read()
    check(said == "", f"no warnings on Wayland: {said!r}")


def with_xwayland(runtime):
    openbox = start_openbox()
    try:
        environment = dict(os.environ, **PROGRAM_ENVIRONMENT, XDG_RUNTIME_DIR=runtime,
                           WAYLAND_DISPLAY=SOCKET, XDG_SESSION_TYPE="wayland")
        del environment["QT_QPA_PLATFORM"]
        app = subprocess.Popen([sys.argv[1]], env=environment)
        window = wait_for(lambda: windows_named(TITLE), "the calculator on X11")[0]
        plugin = platform_plugin(app)
        print(f"info DISPLAY and WAYLAND_DISPLAY: {plugin}", flush=True)
        check(plugin == ["libqxcb"], f"with an X server too: runs on X11 ({plugin})")
        root = run("xwininfo", "-root")
        screen = [int(root.split(f"{side}:")[1].split()[0]) for side in ("Width", "Height")]

        def centred():
            outer = outer_frame(window)
            return outer and outer[:2] == ((screen[0] - outer[2]) // 2,
                                           (screen[1] - outer[3]) // 2)
        check(poll(centred, 20), f"the window is centred: {outer_frame(window)}")
        close_with_alt_f4(window, app)
    finally:
        openbox.terminate()


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", f"--socket={SOCKET}",
                                   "--idle-time=0", "--no-config"],
                                  env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), "weston")
            wayland_alone(runtime)
            with_xwayland(runtime)
        finally:
            weston.terminate()
            weston.wait(timeout=10)
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")
