#pragma once

// The error box's two ways of showing its message. A message that fits on
// the screen is a MessageLabel: plain text wrapped at word boundaries, or
// anywhere in a word wider than the line, shown whole. A longer one is a
// MessageView: a read-only view that scrolls, holding the message in pieces
// laid out only when they are needed. Both draw the refused text a message
// quotes between the marks that isolate it (text_rules/bidi_isolation.h), and
// give the message itself, without those marks, to screen readers and the
// clipboard.

#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <vector>

// A range of the message's units: the refused text it quotes. An empty one
// quotes nothing.
struct QuotedRange {
  qsizetype start = 0;
  qsizetype length = 0;
};

// The message with its quoted part between isolation marks, paragraph by
// paragraph.
QString DrawnMessage(const QString& message, QuotedRange quoted);

class MessageLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Shows the drawn message wrapped to at most `widest` pixels, and takes
  // the height of all of its lines.
  //   label->ShowWrapped(DrawnMessage(message, quoted), 560);
  void ShowWrapped(const QString& drawn, int widest);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out `width` pixels wide and returns its height; draws it
  // where a painter is given.
  int Layout(int width, QPainter* painter) const;
};

class MessageView : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Shows the message in a view `most` pixels wide, and as tall as its
  // lines but no taller than `most`; a scroll bar only where they are
  // taller.
  MessageView(const QString& message, QuotedRange quoted, QSize most, const QFont& font,
              QWidget* parent);

  // Whether the message is taller than the view, which scrolls.
  bool Scrolls() const { return scrolls_; }

 protected:
  QMimeData* createMimeDataFromSelection() const override;

 private:
  std::vector<int> marks_;  // where the document holds an isolation mark, in order
  bool scrolls_ = false;
};
