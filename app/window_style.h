#pragma once

// The one thing the windows draw differently from Qt's style: a group box is
// an etched frame with the window's own colour inside, not a shaded panel,
// so that the opaque labels in it show no lighter rectangle around their
// text. Everything else is the style it wraps.

#include <QProxyStyle>

class WindowStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
