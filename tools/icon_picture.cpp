#include "icon_picture.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "swing_texts.h"

namespace {

// The icon is described on a 16 x 16 grid, the smallest size, where every
// edge falls on a whole pixel.
constexpr qreal kGrid = 16;

constexpr qreal kCornerRadius = 3;
// The share of a maskable icon's side that the 16 x 16 grid takes: the
// drawing's farthest point from the middle, the round end of the swing at A,
// is 8.4 grid units away, which stays inside the safe circle of radius
// 0.4 x size up to a share of 0.75.
constexpr qreal kMaskableGridShare = 0.7;
constexpr qreal kBorderWidth = 0.5;
constexpr qreal kSwingWidth = 1.25;
// Up to this width the swing is drawn on whole pixels: a smoothed diagonal
// of one or two pixels turns into a grey smear.
constexpr int kWidestSharpLine = 2;
const QColor kBackgroundColour(0xf4, 0xf6, 0xf9);
const QColor kBorderColour(0x6b, 0x7a, 0x8c);
const QColor kSwingColour(0x26, 0x31, 0x40);

// A, B, C and the end of the rise, which touches the XOP bar.
constexpr std::array<QPointF, 4> kSwing{QPointF(2, 13), QPointF(5, 7), QPointF(7, 11),
                                        QPointF(9, 4)};

struct Bar {
  QRectF rect;
  QColor colour;
};

// XOP on top, then OP, then COP.
std::array<Bar, 3> Bars() {
  constexpr qreal kLeft = 10;
  constexpr qreal kWidth = 4;
  constexpr qreal kHeight = 2;
  return {Bar{QRectF(kLeft, 3, kWidth, kHeight), kXopColour},
          Bar{QRectF(kLeft, 6, kWidth, kHeight), kOpColour},
          Bar{QRectF(kLeft, 9, kWidth, kHeight), kCopColour}};
}

// A line width in whole pixels, at least one.
int PixelWidth(qreal designWidth, qreal scale) {
  return std::max(1, static_cast<int>(std::lround(designWidth * scale)));
}

// A line's centre on the pixel grid: on a pixel edge for an even width, on
// a pixel's middle for an odd one, so that the line covers whole pixels.
qreal SnapCentre(qreal designValue, qreal scale, int width) {
  if (width % 2 == 0) return std::round(designValue * scale);
  return std::floor(designValue * scale) + 0.5;
}

QRectF SnapRect(const QRectF& design, qreal scale) {
  return QRectF(QPointF(std::round(design.left() * scale), std::round(design.top() * scale)),
                QPointF(std::round(design.right() * scale), std::round(design.bottom() * scale)));
}

void DrawBackground(QPainter& painter, int size, qreal scale) {
  const int border = PixelWidth(kBorderWidth, scale);
  const qreal inset = border / 2.0;
  painter.setPen(QPen(kBorderColour, border));
  painter.setBrush(kBackgroundColour);
  painter.drawRoundedRect(QRectF(inset, inset, size - border, size - border), kCornerRadius * scale,
                          kCornerRadius * scale);
}

void DrawBars(QPainter& painter, qreal scale) {
  for (const Bar& bar : Bars()) painter.fillRect(SnapRect(bar.rect, scale), bar.colour);
}

void DrawSwing(QPainter& painter, qreal scale) {
  const int width = PixelWidth(kSwingWidth, scale);
  QPolygonF line;
  for (const QPointF& point : kSwing) {
    line << QPointF(SnapCentre(point.x(), scale, width), SnapCentre(point.y(), scale, width));
  }
  painter.setPen(QPen(kSwingColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, width > kWidestSharpLine);
  painter.drawPolyline(line);
}

QString SvgNumber(qreal value) { return QString::number(value, 'g', 6); }

QString SvgColour(const QColor& colour) { return colour.name(QColor::HexRgb); }

}  // namespace

QImage DrawIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  const qreal scale = size / kGrid;
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawBackground(painter, size, scale);
  DrawBars(painter, scale);
  DrawSwing(painter, scale);
  return icon;
}

QImage DrawMaskableIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(kBackgroundColour);
  const int side = static_cast<int>(std::lround(size * kMaskableGridShare));
  const int offset = (size - side) / 2;
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A whole-pixel shift keeps the bars and the swing on the pixel grid.
  painter.translate(offset, offset);
  const qreal scale = side / kGrid;
  DrawBars(painter, scale);
  DrawSwing(painter, scale);
  return icon;
}

QString IconSvg() {
  const qreal inset = kBorderWidth / 2;
  QString svg = QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 16 16\">\n");
  svg += QStringLiteral(
             "  <rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%2\" rx=\"%3\" fill=\"%4\" "
             "stroke=\"%5\" stroke-width=\"%6\"/>\n")
             .arg(SvgNumber(inset), SvgNumber(kGrid - kBorderWidth), SvgNumber(kCornerRadius),
                  SvgColour(kBackgroundColour), SvgColour(kBorderColour), SvgNumber(kBorderWidth));
  for (const Bar& bar : Bars()) {
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
               .arg(SvgNumber(bar.rect.x()), SvgNumber(bar.rect.y()), SvgNumber(bar.rect.width()),
                    SvgNumber(bar.rect.height()), SvgColour(bar.colour));
  }
  QStringList points;
  for (const QPointF& point : kSwing) points << SvgNumber(point.x()) + u',' + SvgNumber(point.y());
  svg += QStringLiteral(
             "  <polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
             "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
             .arg(points.join(u' '), SvgColour(kSwingColour), SvgNumber(kSwingWidth));
  svg += QStringLiteral("</svg>\n");
  return svg;
}
