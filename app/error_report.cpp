#include "error_report.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "core/decimal_text.h"
#include "core/error_message.h"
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

QString WithFullStop(QString message) { return FromCore(core::WithFullStop(ToCore(message))); }

namespace {

// The widest a message may be before it is shown scrolled: about the width
// of the widest message the calculation gives with a short text, and never
// more than half the screen. Half the screen's height likewise.
constexpr int kWidestPlainMessage = 560;
// Longer messages are shown scrolled without measuring them: measuring a
// whole pasted field would take longer than showing it.
constexpr qsizetype kLongestMeasuredMessage = 2000;
// The view's inner margin in pixels.
constexpr int kViewMargin = 8;

// A read-only view of a long message, wrapped anywhere and scrolled. Qt lays
// out a whole paragraph at once, so a pasted megabyte would take minutes as
// one paragraph: the view holds each line of the message in pieces of a
// few screen lines each, and copying joins the pieces again, so that what is
// copied is the message itself.
class MessageView : public QPlainTextEdit {
 public:
  // Shows the message in a view of that size at most, with the font given.
  MessageView(const QString& message, QSize most, const QFont& font, QWidget* parent)
      : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("messageView"));
    setReadOnly(true);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setFont(font);
    const int width = most.width();
    setFixedWidth(width);
    const int usable = width - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                       2 * int(document()->documentMargin());
    // A piece is a whole number of lines of digits, the usual long paste,
    // so that its pieces join without a visible seam.
    constexpr int kLinesPerPiece = 16;
    const int piece = std::max(1, usable / fontMetrics().horizontalAdvance(u'0')) * kLinesPerPiece;
    QStringList pieces;
    std::vector<bool> continued;  // whether the next piece is the same line
    int screenLines = 0;          // an estimate, without laying anything out
    for (const QStringView line : QStringView(message).split(u'\n')) {
      screenLines +=
          1 + int(std::min<qsizetype>(line.size() * fontMetrics().averageCharWidth() / usable,
                                      most.height()));
      qsizetype start = 0;
      do {
        pieces << line.mid(start, piece).toString();
        start += piece;
        continued.push_back(start < line.size());
      } while (start < line.size());
    }
    setPlainText(pieces.join(u'\n'));
    QTextBlock block = document()->begin();
    for (const bool next : continued) {
      block.setUserState(next ? kContinued : kLineEnd);
      block = block.next();
    }
    setFixedHeight(std::min(
        screenLines * fontMetrics().lineSpacing() + 2 * frameWidth() + kViewMargin, most.height()));
  }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(start);
         block.isValid() && block.position() <= end; block = block.next()) {
      const int from = std::max(0, start - block.position());
      const int to = std::min(end - block.position(), block.length() - 1);
      text += block.text().mid(from, to - from);
      const bool breakSelected = block.position() + block.length() <= end;
      if (breakSelected && block.userState() != kContinued) text += u'\n';
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
  }

 private:
  static constexpr int kLineEnd = 0;
  static constexpr int kContinued = 1;
};

// Whether the message would make the box wider or taller than it may be.
bool TooLargeForTheLabel(const QString& message, const QFontMetrics& metrics, QSize most) {
  if (message.size() > kLongestMeasuredMessage) return true;
  const QStringList lines = message.split(u'\n');
  if (lines.size() * metrics.lineSpacing() > most.height()) return true;
  return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
    return metrics.horizontalAdvance(line) > most.width();
  });
}

// A message too large for the box's label (a whole pasted field, or one
// with many line breaks) would be cut off, or make the box larger than the
// screen. Such a message is shown in a MessageView in the label's place
// instead, so that all of it can be read and copied. QMessageBox offers no
// way to do this, so the view takes the grid cell of its text label, which it
// names "qt_msgbox_label"; the window tests check that a long message does
// end up in the view.
void ShowLargeMessageScrolled(QMessageBox& box, const QString& message) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid) return;
  const QRect screen = box.screen()->availableGeometry();
  const QFontMetrics metrics(label->font());
  const QSize most(std::min(kWidestPlainMessage, screen.width() / 2), screen.height() / 2);
  if (!TooLargeForTheLabel(message, metrics, most)) return;

  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
  label->hide();
  grid->addWidget(new MessageView(message, most, label->font(), &box), row, column, rows, columns);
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
  ShowLargeMessageScrolled(box, box.text());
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
