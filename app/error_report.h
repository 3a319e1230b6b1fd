#pragma once

// The one place where errors become visible: every error that leaves an
// event handler, or start-up, is shown to the user in one message box.

#include <QApplication>
#include <QString>
#include <utility>

// The program's title: the caption of the calculator window and of every
// error box. Kept here rather than in QGuiApplication::applicationDisplayName,
// which Qt's X11 and Wayland plugins append to every other window's caption.
inline const QString kApplicationTitle = QStringLiteral("Расчет уровней Кастерби");

// The application object. Every event it dispatches runs inside a catch: an
// error out of a handler is shown by ReportError and the loop goes on.
class ReportingApplication : public QApplication {
  Q_OBJECT

 public:
  ReportingApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the message in a modal box (stop icon, one OK button, the title as
// caption) with every window of the program blocked; returns when the user
// has dismissed it, with the active window and the focus as they were. A
// message whose last character sorts after '.' gets a full stop. The text is
// always shown as plain text, never as markup. The part from quotedStart,
// quotedLength units long, is text from outside, laid out apart from the
// message's own words (see ErrorBox); a negative start quotes nothing.
void ReportError(const QString& message, qsizetype quotedStart = -1, qsizetype quotedLength = 0);

// "12a" -> "12a.", "Done." -> "Done.", "a, b," -> "a, b,", "" -> "".
QString WithFullStop(QString message);

// Reports the exception being handled; call only inside a catch block. An
// error with no message of its own reports an empty message.
void ReportCurrentException();

// Runs a handler that Qt calls from its signal code, which must never see an
// exception: an error out of it is reported here instead.
template <typename Handler>
void ReportingErrors(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportCurrentException();
  }
}
