#include "message_view.h"

#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "qt_text.h"
#include "text_rules/bidi_isolation.h"
#include "text_rules/error_message.h"

namespace {

std::u16string_view CoreView(QStringView text) {
  return {text.utf16(), static_cast<std::size_t>(text.size())};
}

// The marks for the quoted share of `text`, which stands at `at` in the
// message.
std::vector<text_rules::IsolatedPart> PartsOf(QStringView text, qsizetype at, QuotedRange quoted) {
  const qsizetype from = std::clamp(quoted.start - at, qsizetype{0}, text.size());
  const qsizetype to = std::clamp(quoted.start + quoted.length - at, qsizetype{0}, text.size());
  if (from >= to) return {};
  return text_rules::IsolatedParts(CoreView(text), std::size_t(from), std::size_t(to - from));
}

// A view's document breaks its blocks at these; each line of the message
// is one or more blocks.
bool EndsBlock(QChar unit) {
  return unit == u'\n' || unit == u'\r' || unit == QChar::ParagraphSeparator;
}

// Where a piece of at most `units` units from `start` ends: on a character
// (grapheme) boundary, found in the few units around the cut, so that no
// character is drawn in halves; inside a character longer than those (a
// letter with hundreds of marks), between two of its code points.
constexpr qsizetype kBoundaryWindow = 64;
qsizetype PieceEnd(QStringView line, qsizetype start, qsizetype units) {
  qsizetype end = start + units;
  if (end >= line.size()) return line.size();
  const qsizetype from = std::max(start, end - kBoundaryWindow);
  QTextBoundaryFinder graphemes(
      QTextBoundaryFinder::Grapheme,
      line.mid(from, std::min(end + kBoundaryWindow, line.size()) - from));
  graphemes.setPosition(end - from);
  if (graphemes.isAtBoundary()) return end;
  const qsizetype previous = graphemes.toPreviousBoundary();
  if (previous > 0) return from + previous;
  if (line[end].isLowSurrogate() && line[end - 1].isHighSurrogate()) --end;
  return end;
}

// The message cut into pieces for the view's blocks.
struct Pieces {
  QStringList texts;       // drawn, with their isolation marks
  std::vector<int> ends;   // what ends each: kContinued or the message's own character
  std::vector<int> marks;  // where the marks stand in the document, in order
};
constexpr int kContinued = -2;

Pieces Cut(const QString& message, QuotedRange quoted, qsizetype units, qsizetype firstUnits) {
  Pieces pieces;
  int blockStart = 0;
  for (qsizetype lineStart = 0; lineStart <= message.size();) {
    qsizetype lineEnd = lineStart;
    while (lineEnd < message.size() && !EndsBlock(message[lineEnd])) ++lineEnd;
    const QStringView line = QStringView(message).mid(lineStart, lineEnd - lineStart);
    qsizetype start = 0;
    do {
      const qsizetype end =
          PieceEnd(line, start, lineStart == 0 && start == 0 ? firstUnits : units);
      const QStringView piece = line.mid(start, end - start);
      const std::vector<text_rules::IsolatedPart> parts = PartsOf(piece, lineStart + start, quoted);
      int shift = blockStart;
      for (const text_rules::IsolatedPart& part : parts) {
        for (std::size_t i = 0; i < part.marks.opening.size(); ++i) {
          pieces.marks.push_back(shift + int(part.start) + int(i));
        }
        shift += int(part.marks.opening.size());
        for (std::size_t i = 0; i < part.marks.closing.size(); ++i) {
          pieces.marks.push_back(shift + int(part.end) + int(i));
        }
        shift += int(part.marks.closing.size());
      }
      pieces.texts << FromCore(text_rules::DrawnText(CoreView(piece), parts));
      blockStart += int(pieces.texts.back().size()) + 1;
      start = end;
      pieces.ends.push_back(start < line.size()        ? kContinued
                            : lineEnd < message.size() ? message[lineEnd].unicode()
                                                       : -1);
    } while (start < line.size());
    lineStart = lineEnd + 1;
  }
  return pieces;
}

// The height of the pieces laid out as the view lays out its blocks, or -1
// once it passes `most`: only what fits is laid out.
int HeightUpTo(const Pieces& pieces, const QFont& font, int width, int most) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  qreal height = 0;
  for (const QString& text : pieces.texts) {
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      height += line.height();
    }
    layout.endLayout();
    if (height > most) return -1;
  }
  return int(std::ceil(height));
}

// How many of the text's units the view's layout puts on its first line,
// `width` pixels wide.
qsizetype UnitsOnFirstLine(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(width);
  const qsizetype units = std::max(1, line.textLength());
  layout.endLayout();
  return units;
}

// How many digits the view's layout puts on a line `width` pixels wide.
qsizetype DigitsPerLine(const QFont& font, int width) {
  return UnitsOnFirstLine(QString(std::max(1, width), u'0'), font, width);
}

}  // namespace

QString DrawnMessage(const QString& message, QuotedRange quoted) {
  return FromCore(text_rules::DrawnText(ToCore(message), PartsOf(message, 0, quoted)));
}

void MessageLabel::ShowWrapped(const QString& drawn, int widest) {
  setText(drawn);
  // As wide as its widest line, up to the widest a message may be.
  QString lines = drawn;
  lines.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(lines, font());
  layout.beginLayout();
  qreal natural = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(1e6);
    natural = std::max(natural, line.naturalTextWidth());
  }
  layout.endLayout();
  const int width = std::min(int(std::ceil(natural)), widest);
  setFixedSize(width, Layout(width, nullptr));
}

int MessageLabel::Layout(int width, QPainter* painter) const {
  QString lines = text();
  lines.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(lines, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  if (painter) layout.draw(painter, QPointF(0, 0));
  return int(std::ceil(height));
}

void MessageLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  Layout(width(), &painter);
}

MessageView::MessageView(const QString& message, QuotedRange quoted, QSize most, const QFont& font,
                         QWidget* parent)
    : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("messageView"));
  setReadOnly(true);
  // The keyboard stays on the box's OK, whatever is clicked: the mouse
  // selects and scrolls, and the box copies (ErrorBox).
  setFocusPolicy(Qt::NoFocus);
  setWordWrapMode(QTextOption::WrapAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFont(font);
  setFixedWidth(most.width());
  const int margin = int(document()->documentMargin());
  const int plainWidth = most.width() - 2 * frameWidth() - 2 * margin;
  const int room = most.height() - 2 * frameWidth() - 2 * margin;
  // A piece is a whole number of lines of digits, the usual long paste, so
  // that its pieces join without a visible seam: as many as the view's own
  // layout puts on a line, which need not be the width over a digit's
  // advance in whole pixels.
  // The first line starts with the message's quote, narrower than a digit:
  // the first piece takes as many units as that line holds.
  const auto cut = [&](int width) {
    const qsizetype perLine = DigitsPerLine(this->font(), width);
    const qsizetype firstLine = UnitsOnFirstLine(message.left(2 * perLine), this->font(), width);
    return Cut(message, quoted, perLine * text_rules::kLinesPerPiece,
               perLine * (text_rules::kLinesPerPiece - 1) + firstLine);
  };
  Pieces pieces = cut(plainWidth);
  int height = HeightUpTo(pieces, this->font(), plainWidth, room);
  scrolls_ = height < 0;
  if (scrolls_) {
    pieces = cut(plainWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    // Whole lines, none cut at the bottom.
    const int line = fontMetrics().lineSpacing();
    height = std::max(1, room / line) * line;
  }
  setVerticalScrollBarPolicy(scrolls_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  marks_ = std::move(pieces.marks);
  setPlainText(pieces.texts.join(u'\n'));
  QTextBlock block = document()->begin();
  for (const int end : pieces.ends) {
    block.setUserState(end);
    block = block.next();
  }
  setFixedHeight(height + 2 * frameWidth() + 2 * margin);
}

// Copying joins the pieces again and leaves out the marks: what is copied is
// the message itself.
QMimeData* MessageView::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  QString text;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
       block = block.next()) {
    const int from = std::max(0, start - block.position());
    const int to = std::min(end - block.position(), block.length() - 1);
    for (int offset = from; offset < to; ++offset) {
      if (!std::binary_search(marks_.begin(), marks_.end(), block.position() + offset)) {
        text += block.text().at(offset);
      }
    }
    const bool breakSelected = block.position() + block.length() <= end;
    if (breakSelected && block.userState() >= 0) text += QChar(char16_t(block.userState()));
  }
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}
