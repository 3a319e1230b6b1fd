#include "result_label.h"

#include <QPainter>

namespace {
const QString kEllipsis = QStringLiteral("…");
}  // namespace

void ResultLabel::ShowText(const QString& text) {
  setText(text);
  adjustSize();
  if (width() > RoomInParent()) {
    resize(RoomInParent(), height());
    setToolTip(text);
  } else {
    setToolTip(QString());
  }
}

bool ResultLabel::IsCut() const { return sizeHint().width() > width(); }

int ResultLabel::RoomInParent() const {
  const QWidget* parent = parentWidget();
  if (!parent) return width();
  return parent->contentsRect().right() + 1 - x();
}

void ResultLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!IsCut()) return;
  // Over the last characters that fit: the mark that more follows.
  QPainter painter(this);
  const int markWidth = fontMetrics().horizontalAdvance(kEllipsis);
  const QRect mark(width() - markWidth, 0, markWidth, height());
  painter.fillRect(mark, palette().brush(backgroundRole()));
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(mark, int(alignment()), kEllipsis);
}
