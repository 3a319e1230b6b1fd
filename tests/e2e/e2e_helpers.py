"""What the end-to-end tests share: waiting, X11 and AT-SPI helpers, and
the facts they check, each read from where it is written once: what the
windows' forms must say (tests/behaviour/layout.json) and the worked example
of the calculator's table (tests/behaviour/calculator.json)."""

import ctypes
import ctypes.util
import json
import os
import select
import subprocess
import sys
import time

import pyatspi

BEHAVIOUR = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "behaviour")


def behaviour_file(name):
    with open(os.path.join(BEHAVIOUR, name), encoding="utf-8") as file:
        return json.load(file)


LAYOUT = behaviour_file("layout.json")["windows"]
TITLE = LAYOUT["calculator"]["caption"]
# The windows by the tables' names and their captions.
CAPTIONS = {name: window["caption"] for name, window in LAYOUT.items()}
# The secondary windows, which the menu opens.
SECONDARY = tuple(name for name, window in LAYOUT.items() if "opener" in window)


def control_text(window, name):
    """The text the window's form gives the control."""
    return next(control["text"] for control in LAYOUT[window]["controls"]
                if control["name"] == name)


BUTTON = control_text("calculator", "calculateButton")
# The menu's items: those of the bar, and those of its drop-down.
BAR_ITEMS = tuple(dict.fromkeys(LAYOUT[name]["opener"][0] for name in SECONDARY))
DROP_DOWN_ITEMS = tuple(LAYOUT[name]["opener"][1] for name in SECONDARY
                        if len(LAYOUT[name]["opener"]) > 1)
# The other windows' buttons, by their texts.
WINDOW_BUTTONS = tuple(control["text"] for name in SECONDARY
                       for control in LAYOUT[name]["controls"] if control["kind"] == "button")


# The calculator's table row that types the worked example, as
# tests/web/worked-example.mjs reads it for the page.
WORKED_EXAMPLE_ROW = "a click on the button shows the worked example"


def _worked_example():
    """What that row types into A, B and C, and the results it expects."""
    for row in behaviour_file("calculator.json")["rows"]:
        if row["name"] != WORKED_EXAMPLE_ROW:
            continue
        typed = {step["into"]: step["type"] for step in row["steps"] if "type" in step}
        shown = next((step["expect"]["labels"] for step in row["steps"]
                      if "labels" in step.get("expect", {})), None)
        if sorted(typed) != ["A", "B", "C"] or shown is None:
            raise SystemExit(f'FAIL calculator.json\'s row "{WORKED_EXAMPLE_ROW}" types no example')
        return tuple(typed[name] for name in "ABC"), shown
    raise SystemExit(f'FAIL calculator.json has no row "{WORKED_EXAMPLE_ROW}"')


WORKED_EXAMPLE, WORKED_RESULTS = _worked_example()
# Each result label by how its text starts: as the form gives it, before the
# first calculation, and as the results show.
LABEL_PREFIXES = tuple(zip((control_text("calculator", name).split()[0]
                            for name in ("copLabel", "opLabel", "xopLabel")),
                           (result.split(" = ")[0] for result in WORKED_RESULTS)))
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


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    display = ctypes.c_void_p
    xlib.XOpenDisplay.restype = display
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [display, ctypes.c_char_p, ctypes.c_int]
    xlib.XSelectInput.argtypes = [display, ctypes.c_ulong, ctypes.c_long]
    xlib.XSendEvent.argtypes = [display, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XNextEvent.argtypes = [display, ctypes.POINTER(_Event)]
    for function in (xlib.XDefaultRootWindow, xlib.XFlush, xlib.XPending, xlib.XConnectionNumber,
                     xlib.XCloseDisplay):
        function.argtypes = [display]
    return xlib


_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_PING_STAMP = 0x7E570000


def event_barrier(window, timeout=10.0):
    """Returns once the program owning the window has handled every input
    event the X server sent it before this call, which makes a check that
    a key or click did nothing sound: a barrier in the program's own event
    queue, not a guess at how long it takes. The window manager's ping
    (_NET_WM_PING), which Qt answers from that queue, is sent twice: Qt
    answers the first as it reads it, and hands the keys read with it to
    the widgets later in the same turn of its event loop; it reads the
    second only in a later turn."""
    xlib = _xlib()
    display = xlib.XOpenDisplay(None)
    if not display:
        raise SystemExit("FAIL cannot open the display for the event barrier")
    try:
        root = xlib.XDefaultRootWindow(display)
        protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        ping = xlib.XInternAtom(display, b"_NET_WM_PING", 0)
        # The answer goes to the root window, for the window manager, with
        # the event mask of the protocol's text (substructure) or Qt's
        # (structure).
        xlib.XSelectInput(display, root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        for stamp in (_PING_STAMP + 1, _PING_STAMP + 2):
            event = _Event()
            event.xclient.type = _CLIENT_MESSAGE
            event.xclient.window = window
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[:] = [ping, stamp, window, 0, 0]
            xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            xlib.XFlush(display)
            deadline = time.monotonic() + timeout
            while True:
                while not xlib.XPending(display):
                    if time.monotonic() >= deadline:
                        raise SystemExit(f"FAIL window {window} answered no ping in {timeout} s")
                    select.select([xlib.XConnectionNumber(display)], [], [], 0.05)
                xlib.XNextEvent(display, ctypes.byref(event))
                answer = event.xclient
                if (event.type == _CLIENT_MESSAGE and answer.message_type == protocols
                        and answer.data[0] == ping and answer.data[1] == stamp):
                    break
    finally:
        xlib.XCloseDisplay(display)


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


def menu_item(bar, app, name):
    """A bar item anywhere, a drop-down item only while shown."""
    if name in BAR_ITEMS:
        return (find(bar, pyatspi.ROLE_MENU, name=name) or
                find(bar, pyatspi.ROLE_MENU_ITEM, name=name))
    item = find(app, pyatspi.ROLE_MENU_ITEM, name=name)
    return item if item and item.getState().contains(pyatspi.STATE_SHOWING) else None


def open_menu(bar, app, path, click_node=None):
    """Clicks the path's bar item; returns its drop-down item, once shown,
    if the path names one."""
    (click_node or click)(wait_for(lambda: menu_item(bar, app, path[0]), path[0]))
    if len(path) > 1:
        return wait_for(lambda: menu_item(bar, app, path[1]), path[1], 5)
    return None


def choose(bar, app, path, click_node=None):
    """Chooses a menu command with the mouse, as a menu path of layout.json."""
    item = open_menu(bar, app, path, click_node)
    if item is not None:
        (click_node or click)(item)


def results(frame, prefixes=tuple(shown for _, shown in LABEL_PREFIXES)):
    labels = [find(frame, pyatspi.ROLE_LABEL, starts=prefix) for prefix in prefixes]
    return [label.name if label else None for label in labels]


# The program runs in Russian with its accessibility bridge on.
PROGRAM_ENVIRONMENT = dict(LANG="ru_RU.UTF-8", LC_ALL="", LC_NUMERIC="", QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


def manages_windows(manager):
    """Whether the window manager frames a new window. One that has just
    claimed the screen may still drop a window mapped at that moment, or fail
    to start: a dropped window is mapped again, as a new one."""
    def probes(*only):
        return subprocess.run(["xdotool", "search", *only, "--classname", "wm-probe"],
                              capture_output=True, text=True).stdout.split()

    def framed():
        found = probes("--onlyvisible")
        return found and all("Normal" in subprocess.run(
            ["xprop", "-id", w, "WM_STATE"], capture_output=True, text=True).stdout for w in found)

    deadline = time.monotonic() + 20.0
    while manager.poll() is None and time.monotonic() < deadline:
        probe = subprocess.Popen(["xmessage", "-name", "wm-probe", "probe"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        managed = poll(framed, 2.0)
        probe.kill()
        probe.wait()
        # Gone from the screen and the window manager's lists before any
        # test looks at them.
        poll(lambda: not probes(), 10.0)
        if managed:
            return True
    return False


def start_window_manager(name, *command):
    """Starts the window manager and waits until it frames windows. One that
    exits at start, now and then under load, is started again, as a user
    would."""
    attempts = 3
    for attempt in range(1, attempts + 1):
        manager = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   text=True)
        if poll(lambda: window_manager_running() or manager.poll() is not None, 60.0) \
                and manager.poll() is None and manages_windows(manager):
            return manager
        status = manager.poll()
        if status is None:
            manager.kill()
        said = manager.communicate(timeout=5)[1]
        # The claim a dead window manager leaves on the screen would pass
        # for the next one's.
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], check=False)
        print(f"note: {name} on {os.environ.get('DISPLAY')} did not start "
              f"(attempt {attempt} of {attempts}): exit status {status}, said {said!r}")
    raise SystemExit(f"FAIL {name} did not start on {os.environ.get('DISPLAY')}")


def start_openbox():
    return start_window_manager("openbox", "openbox")


def start_mutter():
    """GNOME's window manager on the X server alone, without the rest of
    its shell."""
    return start_window_manager("mutter", "mutter", "--x11", "--replace", "--sm-disable")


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
