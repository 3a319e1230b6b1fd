#include "error_box.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <algorithm>
#include <vector>

#include "program_palette.h"
#include "ui_error_box.h"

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

// Unicode's first-strong isolate and its end: what stands between them is
// laid out on its own, and no direction mark inside reaches past them.
constexpr char16_t kIsolateStart = u'\u2068';
constexpr char16_t kIsolateEnd = u'\u2069';

// The quoted part of a message, as a range of its units.
struct Quoted {
  qsizetype start = 0;
  qsizetype end = 0;
};

// One paragraph of the message (a line, or a piece of one) that starts at
// `at` in the message, with its share of the quoted part isolated. A
// direction mark ends with its paragraph, so each paragraph is isolated on
// its own. Where the isolates went, as offsets in the result, is added to
// `inserted`.
QString Isolated(QStringView paragraph, qsizetype at, Quoted quoted, std::vector<int>* inserted) {
  const qsizetype from = std::clamp(quoted.start - at, qsizetype{0}, paragraph.size());
  const qsizetype to = std::clamp(quoted.end - at, qsizetype{0}, paragraph.size());
  if (from >= to) return paragraph.toString();
  if (inserted) {
    inserted->push_back(int(from));
    inserted->push_back(int(to + 1));
  }
  QString isolated;
  isolated.reserve(paragraph.size() + 2);
  isolated.append(paragraph.left(from))
      .append(QChar(kIsolateStart))
      .append(paragraph.mid(from, to - from))
      .append(QChar(kIsolateEnd))
      .append(paragraph.mid(to));
  return isolated;
}

// A read-only view of a long message, wrapped anywhere and scrolled. Qt lays
// out a whole paragraph at once, so a pasted megabyte would take minutes as
// one paragraph: the view holds each line of the message in pieces of a
// few screen lines each, and copying joins the pieces again and leaves out
// the isolates, so that what is copied is the message itself.
class MessageView : public QPlainTextEdit {
 public:
  // Shows the message in a view of that size at most, with the font given.
  MessageView(const QString& message, Quoted quoted, QSize most, const QFont& font, QWidget* parent)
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
    qsizetype lineStart = 0;      // in the message
    int blockStart = 0;           // in the document
    for (const QStringView line : QStringView(message).split(u'\n')) {
      screenLines +=
          1 + int(std::min<qsizetype>(line.size() * fontMetrics().averageCharWidth() / usable,
                                      most.height()));
      qsizetype start = 0;
      do {
        std::vector<int> inserted;
        pieces << Isolated(line.mid(start, piece), lineStart + start, quoted, &inserted);
        for (const int offset : inserted) isolates_.push_back(blockStart + offset);
        blockStart += int(pieces.back().size()) + 1;
        start += piece;
        continued.push_back(start < line.size());
      } while (start < line.size());
      lineStart += line.size() + 1;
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
      for (int offset = from; offset < to; ++offset) {
        if (!std::binary_search(isolates_.begin(), isolates_.end(), block.position() + offset)) {
          text += block.text().at(offset);
        }
      }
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
  std::vector<int> isolates_;  // where the document holds an isolate, in order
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

// Whether the text could change the reading order around it: it holds a
// right-to-left letter or a direction mark. Any other text is shown as it
// is, so that the view's text, which a screen reader reads whole, is the
// message itself.
bool CanTurnItsSurroundings(QStringView text) {
  for (const char32_t unit : text.toUcs4()) {
    switch (QChar::direction(unit)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirPDF:
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
      case QChar::DirPDI:
        return true;
      default:
        break;
    }
  }
  return false;
}

// The message for the label, each line with its share of the quoted part
// isolated.
QString IsolatedLines(const QString& message, Quoted quoted) {
  QStringList lines;
  qsizetype at = 0;
  for (const QStringView line : QStringView(message).split(u'\n')) {
    lines << Isolated(line, at, quoted, nullptr);
    at += line.size() + 1;
  }
  return lines.join(u'\n');
}

}  // namespace

ErrorBox::ErrorBox(const QString& title, const QString& message, qsizetype quotedStart,
                   qsizetype quotedLength, QWidget* parent)
    : QDialog(parent), ui(new Ui::ErrorBox), message_(message) {
  ui->setupUi(this);
  // A palette of its own would give each box new drawings in the style's
  // cache, so only where the application's colours are not the program's.
  if (!HasProgramColours(QGuiApplication::palette())) FixPalette(this);
  setWindowTitle(title);
  // The platform's dialog buttons may carry a mnemonic or an icon; this is
  // the text Qt gives an OK button everywhere else.
  ui->okButton->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);

  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  ui->iconLabel->setPixmap(style()
                               ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                               .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));

  const bool isolate = quotedStart >= 0 &&
                       CanTurnItsSurroundings(QStringView(message).mid(quotedStart, quotedLength));
  const Quoted quoted = isolate ? Quoted{quotedStart, quotedStart + quotedLength} : Quoted{};
  const QRect screen =
      (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  const QSize most(std::min(kWidestPlainMessage, screen.width() / 2), screen.height() / 2);
  if (TooLargeForTheLabel(message, QFontMetrics(ui->messageLabel->font()), most)) {
    auto* view = new MessageView(message, quoted, most, ui->messageLabel->font(), this);
    view->setAccessibleName(message);
    // The label's layout item comes back to be deleted.
    delete ui->boxLayout->replaceWidget(ui->messageLabel, view);
    ui->messageLabel->hide();
    scrolled_ = true;
  } else {
    ui->messageLabel->setText(IsolatedLines(message, quoted));
  }
  // A screen reader reads the message itself, without the isolates.
  ui->messageLabel->setAccessibleName(message);
  setAccessibleDescription(message);
  ui->okButton->setFocus();
}

ErrorBox::~ErrorBox() { delete ui; }

void ErrorBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(message_);
    return;
  }
  QDialog::keyPressEvent(event);
}
