#pragma once

// Start-up and the error report: brings the application up, creates its
// windows, runs the event loop, and shows every error that leaves an event
// handler in one message box.

#include <QApplication>
#include <QLocale>
#include <QString>
#include <utility>

#include "ProgramInfo.h"

class QIcon;
class QTranslator;
class TForm1;
class TForm2;
class TForm6;
class TForm7;

// The application object. Every event it dispatches runs inside a catch: an
// error out of a handler is shown by ReportError and the loop goes on.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  // Caption of every error box; the program's title.
  QString Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QString title_;
};

inline const QString kApplicationTitle = QStringLiteral("Расчет уровней Кастерби");

// Shows the message in a modal box (critical icon, one OK button, the title
// as caption) with every window of the program blocked; returns when the user
// has dismissed it, with the active window and the focus as they were. A
// message whose last character sorts after '.' gets a full stop. The text is
// always shown as plain text, never as markup.
void ReportError(const QString& message);

// "12a" -> "12a.", "Done." -> "Done.", "a, b," -> "a, b,", "" -> "".
QString WithFullStop(QString message);

// Reports the exception being handled; call only inside a catch block. An
// error with no message of its own reports an empty message.
void ReportCurrentException();

// Runs a handler that is called from Qt's signal code, which must never see
// an exception: the error is reported here instead.
template <typename Handler>
void Dispatch(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportCurrentException();
  }
}

// The first character of the locale's decimal point, '.' where it has none.
char16_t DecimalSeparatorOf(const QLocale& locale);

// Lets "Monotype Corsiva", where the system lacks it, fall back to a free
// chancery script at the same pixel size ("MS Sans Serif" falls back to the
// system's sans-serif without help).
void SubstituteMissingFonts();

// Loads Qt's own texts (the fields' context menu, the OK button) in the
// user's language, where the system has them.
void InstallQtTranslation(QTranslator& translator);

// The program's window icon in the sizes of kWindowIconSizes.
QIcon ApplicationIcon();

// Start-up before the windows: the title, the icon, Qt's texts, the decimal
// separator and the font fallback. The translator must outlive the windows.
void PrepareApplication(TApplication& application, QTranslator& qtTranslation);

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
void ConnectWindows(TForm1& form1, TForm2& form2, TForm6& form6, TForm7& form7);

// The whole program: start-up, the event loop, the exit code.
int RunProgram(int& argc, char** argv);
