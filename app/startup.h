#pragma once

// Start-up: brings the application up, creates its four windows, connects
// them and runs the event loop until the calculator window closes.

#include <QByteArray>
#include <QIcon>
#include <utility>

#include "error_report.h"

class QTranslator;
class CalculatorWindow;
class ExampleWindow;
class HelpWindow;
class AboutWindow;

// Lets "Monotype Corsiva", where the system lacks it, fall back to a free
// chancery script at the same pixel size ("MS Sans Serif" falls back to the
// system's sans-serif without help).
void SubstituteMissingFonts();

// Loads Qt's own texts (the fields' context menu, the OK button) in the
// user's language, where the system has them.
void InstallQtTranslation(QTranslator& translator);

// The program's window icon in the sizes of kWindowIconSizes.
QIcon ApplicationIcon();

// The platforms for Qt to try, best first, of those that answer: X11 (under
// Wayland a program may neither place its windows nor keep them out of the
// task bar, and through XWayland it may do both), then Wayland. Empty where
// neither answers.
QByteArray AnsweringPlatforms(bool x11, bool wayland);

// Before the application exists, where the user has chosen no platform
// (QT_QPA_PLATFORM): sets QT_QPA_PLATFORM to the platforms that answer, so
// that Qt never tries one that does not (it aborts where the last it tries
// fails); false where none answers. A platform the user chose is left to Qt.
bool ChooseAnsweringPlatform();

// What the program says, on one line of its standard error, when it finds no
// display; it then exits with 1.
inline constexpr char kNoDisplayMessage[] =
    "kasterby-levels: cannot open a display; start it on a desktop, or under a virtual X "
    "server: xvfb-run -a kasterby-levels\n";

// Start-up before the windows: the reading order, the style, the version,
// the desktop identity, the icon, the font and icons of the error box (Qt's
// own, whatever the desktop's), Qt's texts and the font fallback. The
// translator must outlive the windows.
void PrepareApplication(QTranslator& qtTranslation);

// Runs start-up; an error there is reported and gives exit code 1.
template <typename StartUp>
int RunGuarded(StartUp&& startUp) {
  try {
    return std::forward<StartUp>(startUp)();
  } catch (...) {
    ReportCurrentException();
    return 1;
  }
}

// Lets the calculator window's menu and the help window's button reach the
// windows they open.
void ConnectWindows(CalculatorWindow& calculator, ExampleWindow& example, HelpWindow& help,
                    AboutWindow& about);

// The whole program: start-up, the event loop, the exit code. The command
// line is ignored.
int RunProgram(int argc, char** argv);
