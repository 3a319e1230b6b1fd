#pragma once

// What the windows draw themselves rather than leave to the style of the
// installed Qt, whose looks change between versions (Qt 6.7 moved a group
// box's frame below its title and grew the message box icon, for example):
// - a group box is an etched frame around its whole rectangle, the window's
//   own colour inside, with its title inside the frame's top-left corner;
//   opaque labels in it show no lighter rectangle around their text;
// - a scroll bar (the error box's long messages) is a flat groove with
//   raised square buttons and a raised slider;
// - the error icon of the message box is a red disc with a white cross,
//   drawn here at each common size, 32 pixels by default.
// Everything else is the style it wraps.

#include <QIcon>
#include <QProxyStyle>

class WindowStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  // Drawn once: each new icon would fill Qt's pixmap cache anew.
  mutable QIcon errorIcon_;
};
