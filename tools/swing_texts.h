#pragma once

// The swings the pictures show, as a user types them, and what the program
// makes of them. Every number in the pictures comes from here, through the
// core's own reading, arithmetic and writing.

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "core/target_levels.h"

// The pictures show the Russian program.
inline constexpr char16_t kPictureSeparator = u',';

// The three fields of the calculator.
struct SwingTexts {
  std::u16string_view a, b, c;
};

// The swing of every picture: A = 0,05, B = 0,184, C = 0,074.
inline constexpr SwingTexts kExampleSwing{u"0,05", u"0,184", u"0,074"};

// The swing after the targets were reached: from the same low A to the top
// of the rise and the low of the pullback after it, which trades in steps
// of 0,0005 by then.
inline constexpr SwingTexts kNextSwing{u"0,05", u"0,301", u"0,1965"};

// The swing's three prices as read by the program.
struct SwingPrices {
  double a, b, c;
};
SwingPrices PricesOf(const SwingTexts& swing);

// The three levels as single values, as the program computes them.
core::Levels LevelsOf(const SwingTexts& swing);

// One level as the chart shows it.
struct ShownLevel {
  QString name;   // "COP"
  QString value;  // "0,156", as the result label shows it
  double price;
  QColor colour;
};

// COP, OP and XOP in this order.
struct ShownLevels {
  ShownLevel cop, op, xop;
};
ShownLevels ShownLevelsOf(const SwingTexts& swing);

// The colours of the levels in the chart and the icon.
inline const QColor kCopColour(0x1c, 0x5f, 0xc8);
inline const QColor kOpColour(0x1b, 0x8a, 0x2e);
inline const QColor kXopColour(0xd0, 0x21, 0x21);

// The family of every text the tool draws itself.
inline const QString kPictureFontFamily = QStringLiteral("DejaVu Sans");

// That family at a size in pixels, so that texts come out the same at any
// screen resolution.
QFont PictureFont(int pixels, bool bold = false);
