#include "error_report.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <string>

#include "core/decimal_text.h"
#include "error_box.h"
#include "qt_text.h"
#include "text_rules/error_message.h"

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return true;
  }
}

QString WithFullStop(QString message) {
  return FromCore(text_rules::WithFullStop(ToCore(message)));
}

namespace {

// The calculator's width, the main window's: its frame shows the application
// title whole, which is every error box's caption too.
int CaptionWidth() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(window)) return window->width();
  }
  return 0;
}

}  // namespace

void ReportError(const QString& message, qsizetype quotedStart, qsizetype quotedLength) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();

  ErrorBox box(kApplicationTitle, WithFullStop(message), quotedStart, quotedLength, active,
               CaptionWidth());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const core::ConversionError& error) {
    ReportError(FromCore(error.message()), qsizetype(core::ConversionError::quotedStart()),
                qsizetype(error.text().size()));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QString());
  }
}
