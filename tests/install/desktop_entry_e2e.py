"""Finds the calculator's menu entry as a desktop does (GIO, the library
behind GNOME's and many other menus), launches the program from it under
openbox, and closes its window.

  desktop_entry_e2e.py PROGRAM APP_ID
PROGRAM is the installed program (PREFIX/bin/kasterby-levels); the entry is
looked up in PREFIX/share alone and its command in PREFIX/bin first."""

import os
import sys
from pathlib import Path

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from e2e_helpers import (LAYOUT, PROGRAM_ENVIRONMENT, TITLE, check, client_geometry,  # noqa: E402
                         failures, poll, run, start_openbox, wait_for, windows_named, xdotool)


def check_entry(entry, share):
    check(entry.get_filename().startswith(f"{share}/"), f"entry file {entry.get_filename()}")
    listed = [info.get_id() for info in Gio.AppInfo.get_all() if info.should_show()]
    check(entry.get_id() in listed, "listed among the applications a menu shows")
    # The menu's name in the desktop's language: Russian in Russian, the
    # English default here, where the tests run in the C locale.
    keys = GLib.KeyFile()
    keys.load_from_file(entry.get_filename(), GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    russian = keys.get_locale_string("Desktop Entry", "Name", "ru")
    check(russian == TITLE, f"menu name in Russian {russian}")
    check(entry.get_name() == "Kasterby Levels", f"menu name in the C locale {entry.get_name()}")
    check(entry.get_categories() == "Office;Finance;", f"categories {entry.get_categories()}")
    icon = entry.get_icon().to_string()
    check((share / "icons" / "hicolor" / "48x48" / "apps" / f"{icon}.png").is_file(),
          f"icon {icon} in the hicolor theme")


def reaped(pid, exit_codes):
    done, status = os.waitpid(pid, os.WNOHANG)
    if done == pid:
        exit_codes.append(os.waitstatus_to_exitcode(status))
    return bool(exit_codes)


def launch_and_close(entry, program):
    # Only the program gets the Russian locale: xprop here must not.
    context = Gio.AppLaunchContext()
    for name, value in PROGRAM_ENVIRONMENT.items():
        context.setenv(name, value)
    launched, exit_codes = [], []
    entry.launch_uris_as_manager(
        [], context, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD, None, None,
        lambda _info, pid, _data: launched.append(pid), None)
    check(len(launched) == 1, f"launched {launched}")
    pid = launched[0]
    try:
        window = wait_for(lambda: windows_named(TITLE), "the calculator window")[0]
        # GIO may start it through a small wrapper that then runs the command.
        running = os.path.realpath(f"/proc/{pid}/exe")
        check(running == str(program), f"runs {running}")
        check(int(run("xdotool", "getwindowpid", str(window))) == pid, "the window is the program's")
        width = client_geometry(window)[2]
        check(width == LAYOUT["calculator"]["client"][0], f"client width {width}")

        xdotool("windowactivate", "--sync", str(window))
        xdotool("key", "alt+F4")
        poll(lambda: reaped(pid, exit_codes), 10)
        check(exit_codes == [0], f"exit code after Alt+F4: {exit_codes}")
    finally:
        if not exit_codes:
            os.kill(pid, 9)


def main(program, app_id):
    program = Path(program)
    prefix = program.parent.parent
    openbox = start_openbox()
    try:
        # GIO reads these once, at its first lookup; openbox above keeps the
        # normal ones for its themes.
        os.environ["XDG_DATA_DIRS"] = str(prefix / "share")
        os.environ["PATH"] = f"{prefix / 'bin'}:/usr/bin:/bin"
        entry = Gio.DesktopAppInfo.new(f"{app_id}.desktop")
        if entry is None:
            raise SystemExit(f"FAIL no desktop entry {app_id}.desktop under {prefix}/share")
        check_entry(entry, prefix / "share")
        launch_and_close(entry, program)
    finally:
        openbox.terminate()
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
