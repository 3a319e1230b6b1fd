"""A blind user's session with a real screen reader: Orca, speaking Russian
through speech-dispatcher and espeak-ng to a null audio output, records each
utterance in its debug file; the program runs under openbox on the private
accessibility bus of run_e2e.sh. The user types the worked example, presses
the button, goes back into A and B, types an overflow, presses the button,
dismisses the error box and opens the about, help and example windows. Each
step fails when Orca does not say what a blind user needs to hear."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import pyatspi

from e2e_helpers import (BAR_ITEMS, BUTTON, CAPTIONS, DROP_DOWN_ITEMS, LAYOUT, PROGRAM_ENVIRONMENT,
                         TITLE, WORKED_EXAMPLE, WORKED_RESULTS, accessible_frame, check,
                         control_text, failures, find, poll, start_openbox, xdotool)

RESULTS = WORKED_RESULTS
OVERFLOW = "Floating point overflow."
# The first and the last of the about window's lines.
ABOUT_TEXT = [control_text("about", name) for name in ("versionLabel", "supportHeading")]
HELP = CAPTIONS["help"]
EXAMPLE = CAPTIONS["example"]
ABOUT = CAPTIONS["about"]
OPEN_EXAMPLE = control_text("help", "openExampleButton")
CLOSE = control_text("about", "closeButton")
# The pictures' descriptions, which the page gives as their alternative texts.
PICTURES = {LAYOUT[window]["caption"]: [control["description"]
                                        for control in LAYOUT[window]["controls"]
                                        if control["kind"] == "picture"]
            for window in ("help", "example")}
# Orca's words, in its Russian, for a push button (Orca 43's, then 48's) and
# an alert.
ORCA_BUTTON = "(?:нажимаемая )?кнопка"
ALERT = "тревога"

# Orca writes its debug file through a buffer; the session waits on each
# utterance as it comes, so the file is written line by line.
ORCA_LAUNCHER = """
import builtins, runpy, sys
debug_file = sys.argv[1]
plain_open = builtins.open
def line_buffered_open(file, mode="r", *rest, **named):
    if file == debug_file and not rest and "buffering" not in named:
        named["buffering"] = 1
    return plain_open(file, mode, *rest, **named)
builtins.open = line_buffered_open
sys.argv = ["orca", "--debug-file", debug_file]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""


class ScreenReader:
    """Orca with speech-dispatcher, in a home, runtime folder and Russian
    locale of their own (the locale built with localedef: the machine's own
    need not have it)."""

    def __init__(self, root):
        self.root = root
        home = os.path.join(root, "home")
        runtime = os.path.join(root, "runtime")
        locales = os.path.join(root, "locales")
        for folder in (home, runtime, locales):
            os.makedirs(folder, mode=0o700)
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                        os.path.join(locales, "ru_RU.UTF-8")], check=True, capture_output=True)
        speechd = os.path.join(home, ".config", "speech-dispatcher")
        os.makedirs(speechd)
        with open(os.path.join(speechd, "speechd.conf"), "w", encoding="utf-8") as conf:
            conf.write('AudioOutputMethod "libao"\n'
                       'AddModule "espeak-ng" "sd_espeak-ng" '
                       '"/etc/speech-dispatcher/modules/espeak-ng.conf"\n'
                       'DefaultModule espeak-ng\nDefaultLanguage "ru"\n')
        # libao's null driver: the voice goes nowhere.
        with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as conf:
            conf.write("default_driver=null\n")
        self.environment = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                                XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                                XDG_CACHE_HOME=os.path.join(home, ".cache"),
                                LOCPATH=locales, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8",
                                LANGUAGE="ru")
        self.debug_file = os.path.join(root, "orca-debug.out")
        self.speech_dispatcher = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0",
             "--config-dir", speechd, "--log-dir", runtime],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.orca = None
        self.start_orca()

    def start_orca(self):
        """Starts Orca, after any earlier one has gone."""
        if self.orca is not None:
            self.orca.terminate()
            try:
                self.orca.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.orca.kill()
                self.orca.wait()
        self.orca = subprocess.Popen([sys.executable, "-c", ORCA_LAUNCHER, self.debug_file],
                                     env=self.environment, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.root, "orca-stderr"), "w"))

    def said(self):
        """Every utterance so far, in order."""
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        return [match.group(1).strip() for match in
                re.finditer(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{|$)", text, re.MULTILINE)]

    def wait_for(self, since, test, what, timeout=20.0):
        """The utterances from `since` on, once one of them passes the test."""
        found = poll(lambda: any(test(u) for u in self.said()[since:]), timeout)
        if not found:
            raise SystemExit(f"FAIL Orca did not say {what}; it said {self.said()[since:]}")
        return self.said()[since:]

    def stop(self):
        for process in (self.orca, self.speech_dispatcher):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def says_button(name):
    return lambda utterance: re.match(rf"{re.escape(name)} {ORCA_BUTTON}\b", utterance) is not None


def press(reader, key, then, what):
    """Presses a key and waits until Orca says what follows it."""
    mark = len(reader.said())
    xdotool("key", key)
    return reader.wait_for(mark, then, what)


def type_into_field(field, text):
    xdotool("type", "--delay", "60", text)
    poll(lambda: field.queryText().getText(0, -1).endswith(text), 10)


def session(reader, app):
    accessible, frame = poll(lambda: accessible_frame(app), 30) or (None, None)
    if frame is None:
        raise SystemExit("FAIL the calculator did not reach the accessibility bus")
    fields = [poll(lambda n=n: find(frame, pyatspi.ROLE_TEXT, name=n), 10) for n in "ABC"]
    reader.wait_for(0, says_button(BUTTON), "the button the calculator starts on")

    # The worked example, field after field, then the button.
    for field, typed in zip(fields, WORKED_EXAMPLE):
        press(reader, "Tab", lambda u, n=field.name: u == f"{n} текст.", f"field {field.name}")
        type_into_field(field, typed)
    press(reader, "Tab", says_button(BUTTON), "the button")
    since = len(reader.said())
    press(reader, "space", lambda u: u == "пробел", "the key")
    # A user waits to hear the results before going on (Orca drops what it
    # has not yet said when the focus moves); checked below, once Tab into
    # A, the barrier, shows that whatever the press made Orca say came before.
    poll(lambda: any(RESULTS[-1] in u for u in reader.said()[since:]), 10)
    press(reader, "Tab", lambda u: u == "A текст.", "field A")
    pressed = reader.said()[since:]
    pressed = pressed[:max(i for i, u in enumerate(pressed) if u == "табуляция")]
    spoken = " ".join(pressed)
    found = [[m.start() for m in re.finditer(rf"(?<![A-Z]){re.escape(r)}(?![0-9])", spoken)]
             for r in RESULTS]
    check(all(len(places) == 1 for places in found) and found == sorted(found),
          f"Space on the button says the three results once, in order: {pressed}")

    # Entering a field says its name, then its line: the whole value.
    for name, value in zip("AB", WORKED_EXAMPLE):
        if name != "A":
            press(reader, "Tab", lambda u, n=name: u == f"{n} текст.", f"field {name}")
        entered = max(i for i, u in enumerate(reader.said()) if u == f"{name} текст.")
        line = reader.wait_for(entered + 1, lambda u: "выделен" in u, f"the line of {name}")
        check(line[0].startswith(f"{value} "),
              f"Tab into {name} says its whole value {value}: {line[:1]}")

    # An overflow: B replaced by forty nines, then the button.
    type_into_field(fields[1], "9" * 40)
    press(reader, "Tab", lambda u: u == "C текст.", "field C")
    press(reader, "Tab", says_button(BUTTON), "the button")
    box = press(reader, "space", says_button("OK"), "the box's OK button")
    box = box[:next(i for i, u in enumerate(box) if says_button("OK")(u)) + 1]
    alert = next((i for i, u in enumerate(box) if u.startswith(ALERT) and TITLE in u), None)
    check(alert is not None and sum(u.count(OVERFLOW) for u in box) == 1
          and alert <= next(i for i, u in enumerate(box) if OVERFLOW in u),
          f"the error box is said as an alert, its message once, then its button: {box}")
    check(not any(result.split(" = ")[0] + " = " in u for u in box[:alert or len(box)]
                  for result in RESULTS),
          f"the failed calculation says nothing new before the box: {box}")
    press(reader, "Return", says_button(BUTTON), "the button again after the box")

    # The about window from the menu bar: F10, Right, Enter.
    press(reader, "F10", lambda u: u.startswith(BAR_ITEMS[0]), "the menu bar")
    press(reader, "Right", lambda u: u.startswith(BAR_ITEMS[1]), "the about item")
    about = press(reader, "Return", says_button(CLOSE), "the about window's button")
    spoken = " ".join(about[next((i for i, u in enumerate(about) if u.startswith(ABOUT)),
                                 len(about)):])
    check(all(line in spoken for line in ABOUT_TEXT),
          f"the about window is said with its text: {about}")
    press(reader, "Return", says_button(BUTTON), "the button after the about window")

    # The help window (F10, Enter, 2), then the example from its button.
    press(reader, "F10", lambda u: u.startswith(BAR_ITEMS[0]), "the menu bar")
    press(reader, "Return", lambda u: u.startswith(DROP_DOWN_ITEMS[0]), "the drop-down")
    help_window = press(reader, "2", says_button(OPEN_EXAMPLE), "the help window's button")
    since = len(reader.said())
    press(reader, "space", lambda u: u.startswith(EXAMPLE), "the example window")
    # It has no control to take the keyboard: Escape, which closes none of
    # the windows and which Orca echoes, is the barrier after what it says.
    press(reader, "Escape", lambda u: u == "escape", "the key")
    example = reader.said()[since:]
    example = example[:example.index("escape")]
    for caption, spoken_now in ((HELP, help_window), (EXAMPLE, example)):
        window = " ".join(spoken_now[next((i for i, u in enumerate(spoken_now)
                                           if u.startswith(caption)), len(spoken_now)):])
        check(all(picture in window for picture in PICTURES[caption]),
              f"the window {caption} is said with its pictures' descriptions: {spoken_now}")


def main():
    root = tempfile.mkdtemp(prefix="screen-reader-")
    openbox = start_openbox()
    reader = ScreenReader(root)
    app = None
    try:
        # Orca turns the accessibility of new programs on, as on a user's
        # desktop: the program is started once it has.
        # An Orca that says nothing at all after its start, as now and then
        # on a loaded machine, is started again, as its user would.
        for attempt in range(1, 4):
            if poll(lambda: reader.said(), 40):
                break
            with open(os.path.join(root, "orca-stderr"), encoding="utf-8") as said:
                print(f"note: Orca said nothing within 40 s of its start {attempt}: "
                      f"{said.read()[-2000:]}", flush=True)
            if attempt == 3:
                raise SystemExit("FAIL Orca did not start")
            reader.start_orca()
        # A Russian user's desktop has the locale too.
        environment = dict(os.environ, **PROGRAM_ENVIRONMENT,
                           LOCPATH=reader.environment["LOCPATH"])
        environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
        app = subprocess.Popen([sys.argv[1]], env=environment)
        session(reader, app)
    finally:
        if app is not None and app.poll() is None:
            app.kill()
        reader.stop()
        openbox.terminate()
        print("Orca said:", *(f"  {u}" for u in reader.said()), sep="\n", flush=True)
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        raise SystemExit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
