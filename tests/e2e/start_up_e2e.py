"""Starts the program as users may: with no display to open, and with a
command line, which it ignores; Qt's own options included."""

import os
import socket
import subprocess
import tempfile

import pyatspi

from e2e_helpers import (LAYOUT, PROGRAM_ENVIRONMENT, TITLE, accessible_app, caption, check,
                         client_geometry, close_with_alt_f4, find, start_openbox, wait_for,
                         windows_named)


def without_a_display(program):
    # A Wayland name left behind by an ended session (a container, ssh into
    # a desktop machine) names a socket nobody listens on, or none at all.
    runtime = tempfile.mkdtemp()
    stale = os.path.join(runtime, "wayland-1")
    with socket.socket(socket.AF_UNIX) as left_behind:
        left_behind.bind(stale)
    cases = (("no DISPLAY", {}), ("a display nobody serves", dict(DISPLAY=":4242")),
             ("a stale WAYLAND_DISPLAY", dict(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-1")),
             ("a WAYLAND_DISPLAY naming nothing",
              dict(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-7")))
    for what, named in cases:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM")}
        env.update(named)
        done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
        lines = done.stderr.splitlines()
        check(done.returncode == 1, f"{what}: exit code {done.returncode}")
        check(len(lines) == 1 and "display" in lines[0] and "xvfb-run" in lines[0],
              f"{what}: one line on stderr: {done.stderr!r}")


def with_qt_options(program):
    openbox = start_openbox()
    app = subprocess.Popen([program, "-qwindowtitle", "XYZ", "-reverse", "-style", "windows"],
                           env=dict(os.environ, **PROGRAM_ENVIRONMENT))
    try:
        window = wait_for(lambda: windows_named(TITLE), "the calculator window")[0]
        check(caption(window) == f'_NET_WM_NAME(UTF8_STRING) = "{TITLE}"',
              f"caption: {caption(window)}")
        accessible = wait_for(lambda: accessible_app("kasterby-levels"), "the accessible app")
        frame = wait_for(lambda: find(accessible, pyatspi.ROLE_FRAME, name=TITLE), "the frame")
        field = wait_for(lambda: find(frame, pyatspi.ROLE_TEXT, name="A"), "field A")
        left = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x
        client_left = client_geometry(window)[0]
        # Where the form places it, in its group: Qt's -reverse must not
        # mirror the window.
        rects = {control["name"]: control["rect"] for control in LAYOUT["calculator"]["controls"]}
        placed = rects["dataGroup"][0] + rects["editA"][0]
        check(left - client_left == placed,
              f"field A stands {left - client_left} px from the left, where the form places it "
              f"({placed})")
        close_with_alt_f4(window, app)
    finally:
        if app.poll() is None:
            app.kill()
        openbox.terminate()


if __name__ == "__main__":
    from e2e_helpers import failures
    import sys
    without_a_display(sys.argv[1])
    with_qt_options(sys.argv[1])
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")
