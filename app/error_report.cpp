#include "error_report.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "core/decimal_text.h"
#include "program_palette.h"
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

QString WithFullStop(QString message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

namespace {

// The widest a message may be before it is shown scrolled: about the width
// of the widest message the calculation gives with a short text, and never
// more than half the screen.
constexpr int kWidestPlainMessage = 560;
// Lines the wrapped estimate may fall short by (a word wrapped early, the
// last part line), and the view's inner margin in pixels.
constexpr int kSpareLines = 2;
constexpr int kViewMargin = 8;

// A message wider than the box can ever be (a whole pasted field with no
// blank) would be cut off by the box's label, or make the box taller than
// the screen. Such a message is shown in a read-only view in the label's
// place instead, wrapped anywhere and scrolled, so that all of it can be
// read and copied. QMessageBox offers no way to do this, so the view takes
// the grid cell of its text label, which it names "qt_msgbox_label"; the
// window tests check that a wide message does end up in the view.
void ShowWideMessageScrolled(QMessageBox& box, const QString& message) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid) return;
  const QRect screen = box.screen()->availableGeometry();
  const QFontMetrics metrics(label->font());
  const int width = std::min(kWidestPlainMessage, screen.width() / 2);
  if (metrics.horizontalAdvance(message) <= width) return;

  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
  auto* view = new QPlainTextEdit(message, &box);
  view->setObjectName(QStringLiteral("messageView"));
  view->setReadOnly(true);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setFont(label->font());
  const int lines =
      metrics.horizontalAdvance(message) / (width - 2 * metrics.averageCharWidth()) + kSpareLines;
  view->setFixedSize(width,
                     std::min(lines * metrics.lineSpacing() + 2 * view->frameWidth() + kViewMargin,
                              screen.height() / 2));
  label->hide();
  grid->addWidget(view, row, column, rows, columns);
}

}  // namespace

void ReportError(const QString& message) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();

  QMessageBox box(QMessageBox::Critical, kApplicationTitle, WithFullStop(message), QMessageBox::Ok,
                  active);
  // The message quotes whatever was pasted into a field: never let it be
  // read as markup.
  box.setTextFormat(Qt::PlainText);
  // A palette of its own would give each box new drawings in the style's
  // cache, so only where the application's colours are not the program's.
  if (!HasProgramColours(QApplication::palette())) FixPalette(&box);
  // GNOME's platform theme gives the button a mnemonic; this is the text
  // Qt gives it everywhere else.
  box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  ShowWideMessageScrolled(box, box.text());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const core::ConversionError& error) {
    ReportError(FromCore(error.message()));
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QString());
  }
}
