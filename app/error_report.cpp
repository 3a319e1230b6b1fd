#include "error_report.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <string>

#include "core/decimal_text.h"
#include "core/error_message.h"
#include "error_box.h"
#include "qt_text.h"

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return true;
  }
}

QString WithFullStop(QString message) { return FromCore(core::WithFullStop(ToCore(message))); }

namespace {

// Where the core's conversion message quotes the refused text: the number
// of units before it, the same for every text.
qsizetype QuotePrefixLength() {
  const std::u16string one = core::ConversionError(u"1").message();
  const std::u16string two = core::ConversionError(u"2").message();
  return std::mismatch(one.begin(), one.end(), two.begin(), two.end()).first - one.begin();
}

}  // namespace

void ReportError(const QString& message, qsizetype quotedStart, qsizetype quotedLength) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();

  ErrorBox box(kApplicationTitle, WithFullStop(message), quotedStart, quotedLength, active);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const core::ConversionError& error) {
    ReportError(FromCore(error.message()), QuotePrefixLength(), qsizetype(error.text().size()));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QString());
  }
}
