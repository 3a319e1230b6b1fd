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
  // After the last whole character that leaves room for it: the mark that
  // more follows, over whatever the label drew there.
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
  const int cut = fontMetrics().horizontalAdvance(shown.chopped(kEllipsis.size()));
  QPainter painter(this);
  const QRect rest(cut, 0, width() - cut, height());
  painter.fillRect(rest, palette().brush(backgroundRole()));
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(rest, int(alignment()), kEllipsis);
}
