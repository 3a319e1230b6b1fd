"""What the end-to-end tests share: waiting, X11 and AT-SPI helpers."""

import os
import subprocess
import sys
import time

import pyatspi

TITLE = "Расчет уровней Кастерби"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def poll(probe, timeout):
    """The probe's first true value within the timeout, else its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.05)


def wait_for(probe, what, timeout=20.0):
    value = poll(probe, timeout)
    if not value:
        raise SystemExit(f"FAIL timed out waiting for {what}")
    return value


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def xdotool(*arguments):
    run("xdotool", *arguments)


def window_manager_running():
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                         capture_output=True, text=True).stdout
    return "window id" in out


def caption(window):
    return subprocess.run(["xprop", "-id", str(window), "_NET_WM_NAME"],
                          capture_output=True, text=True).stdout.strip()


def windows_named(title):
    """The program's visible windows whose caption the window manager
    receives is exactly the title."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "kasterby-levels"],
                           capture_output=True, text=True).stdout.split()
    return [int(w) for w in found if caption(w) == f'_NET_WM_NAME(UTF8_STRING) = "{title}"']


def client_geometry(window):
    """(x, y, width, height) of the window without its frame, from xwininfo."""
    info = run("xwininfo", "-id", str(window))
    return tuple(int(info.split(f"{key}:")[1].split()[0]) for key in (
        "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def outer_frame(window):
    """(x, y, width, height) of the window with its frame; None until the
    window manager has framed it."""
    extents = run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    x, y, width, height = client_geometry(window)
    return x - left, y - top, width + left + right, height + top + bottom


def accessible_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def accessible_frame(app):
    """This run's calculator window on the accessibility bus, with its
    application. The last run's may still be listed, and GTK, once the
    platform theme has loaded it, lists the process a second time."""
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        candidate = desktop.getChildAtIndex(index)
        if candidate is not None and candidate.get_process_id() == app.pid:
            frame = find(candidate, pyatspi.ROLE_FRAME, name=TITLE)
            if frame:
                return candidate, frame
    return None


def find(root, role, name=None, starts=None):
    def matches(node):
        if node.getRole() != role:
            return False
        if name is not None and node.name != name:
            return False
        return starts is None or node.name.startswith(starts)
    nodes = pyatspi.findAllDescendants(root, matches)
    return nodes[0] if nodes else None


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def click(node):
    x, y = centre(node)
    xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


def results(frame, prefixes=("COP", "OP", "XOP")):
    labels = [find(frame, pyatspi.ROLE_LABEL, starts=prefix) for prefix in prefixes]
    return [label.name if label else None for label in labels]


# The program runs in Russian with its accessibility bridge on.
PROGRAM_ENVIRONMENT = dict(LANG="ru_RU.UTF-8", LC_ALL="", LC_NUMERIC="", QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


def start_openbox():
    openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    if not poll(window_manager_running, 60.0):
        status = openbox.poll()
        said = openbox.communicate(timeout=5)[1] if status is not None else "(still running)"
        raise SystemExit(f"FAIL timed out waiting for openbox on {os.environ.get('DISPLAY')}: "
                         f"exit status {status}, said {said!r}")
    return openbox


def start_mutter():
    """GNOME's window manager on the X server alone, without the rest of
    its shell."""
    mutter = subprocess.Popen(["mutter", "--x11", "--replace", "--sm-disable"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if not poll(window_manager_running, 60.0):
        status = mutter.poll()
        said = mutter.communicate(timeout=5)[1] if status is not None else "(still running)"
        raise SystemExit(f"FAIL timed out waiting for mutter on {os.environ.get('DISPLAY')}: "
                         f"exit status {status}, said {said!r}")
    return mutter


# The window managers the program is tried under, by name.
WINDOW_MANAGERS = {"openbox": start_openbox, "mutter": start_mutter}


def frame_extents(window):
    """(left, right, top, bottom) of the frame the window manager put round
    the window; None until it has framed it."""
    extents = run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return left, right, top, bottom


def close_box_point(window_manager, window):
    """Where the window manager draws the window's close box: at the right
    end of the title bar under both, openbox's a small box 11 pixels from the
    frame's edge, mutter's as tall as its title bar."""
    x, y, width, _ = outer_frame(window)
    if window_manager == "mutter":
        top = frame_extents(window)[2]
        return x + width - top // 2, y + top // 2
    return x + width - 11, y + 10


def start_program(program):
    """Starts openbox, then the program; returns both processes."""
    openbox = start_openbox()
    return openbox, subprocess.Popen([program], env=dict(os.environ, **PROGRAM_ENVIRONMENT))


def run_session(body):
    """Runs body(app) against the program named on the command line under
    openbox, then stops whatever is left; fails if any check failed."""
    openbox, app = start_program(sys.argv[1])
    try:
        body(app)
    finally:
        if app.poll() is None:
            app.kill()
        openbox.terminate()
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


def close_with_alt_f4(window, app):
    """Alt+F4 through the window manager on the calculator window must end
    the program cleanly."""
    xdotool("windowactivate", "--sync", str(window))
    xdotool("key", "alt+F4")
    code = app.wait(timeout=10)
    check(code == 0, f"exit code after closing the calculator: {code}")
