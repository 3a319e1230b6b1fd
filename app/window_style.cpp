#include "window_style.h"

#include <qdrawutil.h>
#include <QStyleOption>

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameGroupBox) {
    constexpr bool kSunken = true;  // a dark line with a light one inside: etched
    constexpr int kLineWidth = 1;
    constexpr int kMidLineWidth = 0;
    qDrawShadeRect(painter, option->rect, option->palette, kSunken, kLineWidth, kMidLineWidth,
                   nullptr);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}
