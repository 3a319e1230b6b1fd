/*
 * Paints group boxes, scroll bars and the message box's error icon itself, and passes every other
 * request to QProxyStyle. Free helpers hold the geometry and the painting; the overrides check the
 * kind of control and its option type, then call them. GroupBoxRect and ScrollBarRect serve both
 * drawing and subControlRect, so what is painted and what a widget is told about its parts agree.
 * The only state kept is the error icon, drawn on first request.
 */
#include "window_style.h"

#include <qdrawutil.h>
#include <QIcon>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace {

// The title's top-left corner inside the group box.
constexpr QPoint kGroupTitleOffset(0, 1);
// The frame's two lines on each side.
constexpr int kGroupFrameWidth = 2;
constexpr int kMessageBoxIconSize = 32;
constexpr int kScrollBarExtent = 14;
constexpr int kScrollBarSliderMin = 26;

// Sub-controls without a case, such as a check box in the title, get a null rectangle.
QRect GroupBoxRect(const QStyleOptionGroupBox& box, QStyle::SubControl subControl) {
  switch (subControl) {
    case QStyle::SC_GroupBoxFrame:
      return box.rect;
    case QStyle::SC_GroupBoxLabel: {
      // Measured with the same mnemonic flag the title is drawn with, so an '&' marking a shortcut
      // adds no width.
      const QSize size = box.fontMetrics.size(Qt::TextShowMnemonic, box.text);
      return {box.rect.topLeft() + kGroupTitleOffset, size};
    }
    case QStyle::SC_GroupBoxContents: {
      const int titleHeight = box.text.isEmpty() ? 0 : box.fontMetrics.height();
      // The title row replaces the top frame width instead of adding to it. With a font height of
      // 15, a 100 by 60 box leaves contents of 96 by 43 starting at (2, 15); without a title they
      // start at (2, 2).
      return box.rect.adjusted(kGroupFrameWidth, std::max(titleHeight, kGroupFrameWidth),
                               -kGroupFrameWidth, -kGroupFrameWidth);
    }
    default:
      return {};
  }
}

// The parts of a scroll bar: a square button at each end, the groove
// between them, and in it the slider, its length the visible share of the
// whole.
QRect ScrollBarRect(const QStyleOptionSlider& bar, QStyle::SubControl subControl) {
  const bool vertical = bar.orientation == Qt::Vertical;
  const QRect whole = bar.rect;
  const int length = vertical ? whole.height() : whole.width();
  // Square until the bar gets too short for two of them, then each takes half: a bar 14 wide and
  // 20 long has buttons of 10 and an empty groove, never a negative one.
  const int button = std::min(vertical ? whole.width() : whole.height(), length / 2);
  const int grooveLength = length - 2 * button;
  const int range = bar.maximum - bar.minimum;
  // With nothing to scroll the slider fills the groove.
  int sliderLength = grooveLength;
  if (range > 0) {
    // Widened to 64 bits because the product, and the range plus the page, could overflow an int.
    // For a bar 14 by 200 the groove is 172; a range of 300 with a page of 100 gives 172 * 100 /
    // 400 = 43.
    const qint64 share = qint64(grooveLength) * bar.pageStep / (qint64(range) + bar.pageStep);
    // The lower bound is itself cut to the groove, since std::clamp needs its bounds in order: a
    // groove of 20 gives a slider of 20, not 26.
    sliderLength =
        std::clamp(int(share), std::min(kScrollBarSliderMin, grooveLength), grooveLength);
  }
  // The slider travels only over the groove left free by its own length. In the example above that
  // is 172 - 43 = 129, so position 100 of 300 puts the start at 14 + 43 = 57; upsideDown counts
  // from the other end.
  const int sliderStart =
      button + QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                               grooveLength - sliderLength, bar.upsideDown);
  // A span along the bar, from `start` for `size` pixels, across its width.
  const auto span = [&](int start, int size) {
    return vertical ? QRect(whole.x(), whole.y() + start, whole.width(), size)
                    : QRect(whole.x() + start, whole.y(), size, whole.height());
  };
  switch (subControl) {
    case QStyle::SC_ScrollBarSubLine:
      return span(0, button);
    case QStyle::SC_ScrollBarAddLine:
      return span(length - button, button);
    case QStyle::SC_ScrollBarGroove:
      return span(button, grooveLength);
    case QStyle::SC_ScrollBarSlider:
      return span(sliderStart, sliderLength);
    case QStyle::SC_ScrollBarSubPage:
      return span(button, sliderStart - button);
    case QStyle::SC_ScrollBarAddPage:
      // The two page areas and the slider tile the groove without gap or overlap: 43 + 43 + 86 =
      // 172 in the example.
      return span(sliderStart + sliderLength, length - button - sliderStart - sliderLength);
    default:
      return {};
  }
}

// A small solid triangle pointing along `arrow` in the middle of `rect`.
void DrawArrow(QPainter* painter, const QRect& rect, QStyle::PrimitiveElement arrow,
               const QColor& colour) {
  constexpr int kHalfBase = 3;  // the triangle is 7 wide and 4 high
  const QPoint c = rect.center();
  QPolygon triangle;
  switch (arrow) {
    case QStyle::PE_IndicatorArrowUp:
      triangle << QPoint(c.x() - kHalfBase, c.y() + 1) << QPoint(c.x() + kHalfBase, c.y() + 1)
               << QPoint(c.x(), c.y() - 2);
      break;
    case QStyle::PE_IndicatorArrowDown:
      triangle << QPoint(c.x() - kHalfBase, c.y() - 1) << QPoint(c.x() + kHalfBase, c.y() - 1)
               << QPoint(c.x(), c.y() + 2);
      break;
    case QStyle::PE_IndicatorArrowLeft:
      triangle << QPoint(c.x() + 1, c.y() - kHalfBase) << QPoint(c.x() + 1, c.y() + kHalfBase)
               << QPoint(c.x() - 2, c.y());
      break;
    // Any other element is drawn as a right arrow, so callers should pass only the four arrow
    // elements.
    default:
      triangle << QPoint(c.x() - 1, c.y() - kHalfBase) << QPoint(c.x() - 1, c.y() + kHalfBase)
               << QPoint(c.x() + 2, c.y());
      break;
  }
  painter->save();
  // Without smoothing, the small shape keeps hard edges on whole pixels; save and restore keep
  // this and the colours from leaking to the caller.
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(colour);
  painter->setBrush(colour);
  painter->drawPolygon(triangle);
  painter->restore();
}

void DrawScrollBar(const QStyleOptionSlider& bar, QPainter* painter) {
  const bool vertical = bar.orientation == Qt::Vertical;
  const QPalette& palette = bar.palette;
  // A bar with no range counts as disabled too: its arrows turn grey and no slider is drawn.
  const bool enabled = bar.state.testFlag(QStyle::State_Enabled) && bar.maximum > bar.minimum;
  // This fill is also the groove, which is not painted separately, so it has to come before the
  // buttons and slider.
  painter->fillRect(bar.rect, palette.button());
  // A line between the bar and what it scrolls.
  painter->setPen(palette.color(QPalette::Mid));
  if (vertical) {
    painter->drawLine(bar.rect.topLeft(), bar.rect.bottomLeft());
  } else {
    painter->drawLine(bar.rect.topLeft(), bar.rect.topRight());
  }
  const QColor arrowColour =
      palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  const struct {
    QStyle::SubControl part;
    QStyle::PrimitiveElement arrow;
  } buttons[] = {
      {QStyle::SC_ScrollBarSubLine,
       vertical ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowLeft},
      {QStyle::SC_ScrollBarAddLine,
       vertical ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight},
  };
  for (const auto& button : buttons) {
    const QRect rect = ScrollBarRect(bar, button.part);
    // Both tests are needed: the sunken state belongs to the whole bar, and the active part tells
    // which button it applies to.
    const bool pressed =
        bar.activeSubControls.testFlag(button.part) && bar.state.testFlag(QStyle::State_Sunken);
    qDrawShadePanel(painter, rect, palette, pressed, 1, &palette.button());
    DrawArrow(painter, rect, button.arrow, arrowColour);
  }
  if (enabled) {
    qDrawShadePanel(painter, ScrollBarRect(bar, QStyle::SC_ScrollBarSlider), palette, false, 1,
                    &palette.button());
  }
}

// The error icon at one size in pixels: a red disc with a white cross. The
// icon holds one picture for each common size at each pixel ratio, so that
// every Qt picks one drawn for the size it shows rather than scaling one.
QPixmap ErrorIconPixmap(int side) {
  QPixmap pixmap(side, side);
  // A new pixmap's contents are undefined, and it must not be filled once a painter is active on
  // it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Proportions of a 32-pixel icon: a disc of 28 with two pixels of room
  // all round, and arms 12 long and 3.5 wide.
  const qreal unit = side / 32.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(228, 32, 42));
  painter.drawEllipse(QRectF(2 * unit, 2 * unit, 28 * unit, 28 * unit));
  painter.setPen(QPen(Qt::white, 3.5 * unit, Qt::SolidLine, Qt::FlatCap));
  const QPointF centre(side / 2.0, side / 2.0);
  // An offset along each axis: at 64 pixels the unit is 2, so both strokes run between 20 and 44
  // in x and y.
  const qreal arm = 6 * unit;
  painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
  painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
  return pixmap;
}

QIcon ErrorIcon() {
  QIcon icon;
  // The default 32 pixels are matched exactly at ratios 1, 1.25, 1.5, 2, 2.5, 3 and 4.
  for (const int side : {16, 20, 24, 32, 40, 48, 64, 80, 96, 128}) {
    icon.addPixmap(ErrorIconPixmap(side));
  }
  return icon;
}

}  // namespace

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameGroupBox) {
    constexpr bool kSunken = true;  // a dark line with a light one inside: etched
    constexpr int kLineWidth = 1;
    constexpr int kMidLineWidth = 0;
    // The null fill leaves the inside untouched, so the window's own colour shows through.
    qDrawShadeRect(painter, option->rect, option->palette, kSunken, kLineWidth, kMidLineWidth,
                   nullptr);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  // The control is checked as well as the option, because a plain slider passes the same option
  // type.
  if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
      control == CC_ScrollBar && bar != nullptr) {
    DrawScrollBar(*bar, painter);
    return;
  }
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  QStyleOptionFrame frame;
  // Copies only the common base, such as palette and state; the frame's own fields follow one by
  // one.
  frame.QStyleOption::operator=(*box);
  frame.rect = GroupBoxRect(*box, SC_GroupBoxFrame);
  frame.lineWidth = box->lineWidth;
  frame.midLineWidth = box->midLineWidth;
  frame.features = box->features;
  // Going through proxy() lets a style wrapped around this one step in; otherwise the call arrives
  // at drawPrimitive above.
  proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
  if (!box->text.isEmpty()) {
    proxy()->drawItemText(painter, GroupBoxRect(*box, SC_GroupBoxLabel),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                          box->state.testFlag(State_Enabled), box->text, QPalette::WindowText);
  }
}

QRect WindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl subControl, const QWidget* widget) const {
  if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
      control == CC_GroupBox && box != nullptr) {
    return GroupBoxRect(*box, subControl);
  }
  if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
      control == CC_ScrollBar && bar != nullptr) {
    return ScrollBarRect(*bar, subControl);
  }
  return QProxyStyle::subControlRect(control, option, subControl, widget);
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  switch (metric) {
    case PM_MessageBoxIconSize:
      return kMessageBoxIconSize;
    case PM_ScrollBarExtent:
      return kScrollBarExtent;
    // The same minimum that ScrollBarRect applies, so the reported metric and the drawn slider
    // agree.
    case PM_ScrollBarSliderMin:
      return kScrollBarSliderMin;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QIcon WindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                const QWidget* widget) const {
  if (icon == SP_MessageBoxCritical) {
    if (errorIcon_.isNull()) errorIcon_ = ErrorIcon();
    return errorIcon_;
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}
