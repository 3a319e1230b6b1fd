/*
 * Reads a swing's typed texts through the core, with one decimal separator for reading and
 * writing, and gives the pictures its prices, its levels and the result labels split into name and
 * value.
 */
#include "swing_texts.h"

#include "core/decimal_text.h"
#include "qt_text.h"

namespace {

core::Extended Read(std::u16string_view text) {
  return core::ParseDecimalText(text, kPictureSeparator);
}

// "COP = 0,156" is shown in the chart as the name "COP" and the value "0,156".
ShownLevel Shown(const std::u16string& labelText, float price, const QColor& colour) {
  const QString text = FromCore(labelText);
  const QString separator = QStringLiteral(" = ");
  const qsizetype split = text.indexOf(separator);
  // For "COP = 0,156" split is 3, so the name is the first 3 characters and the value starts at 3
  // + 3 = 6.
  return {text.left(split), text.mid(split + separator.size()), price, colour};
}

}  // namespace

SwingPrices PricesOf(const SwingTexts& swing) {
  return {static_cast<double>(Read(swing.a)), static_cast<double>(Read(swing.b)),
          static_cast<double>(Read(swing.c))};
}

core::Levels LevelsOf(const SwingTexts& swing) {
  // The readings go in as core::Extended, without the narrowing to double that PricesOf does.
  return core::ComputeLevels(Read(swing.a), Read(swing.b), Read(swing.c));
}

ShownLevels ShownLevelsOf(const SwingTexts& swing) {
  const core::TargetTexts texts =
      core::CalculateTargets(swing.a, swing.b, swing.c, kPictureSeparator);
  // The label texts are already cut to three decimals, so the prices come from a second
  // calculation on the same swing.
  const core::Levels levels = LevelsOf(swing);
  return {Shown(texts.cop, levels.cop, kCopColour), Shown(texts.op, levels.op, kOpColour),
          Shown(texts.xop, levels.xop, kXopColour)};
}

QFont PictureFont(int pixels, bool bold) {
  QFont font(kPictureFontFamily);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}
