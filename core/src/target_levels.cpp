#include "core/target_levels.h"

#include <cstdint>

namespace core {
namespace {

// The ratios are the doubles nearest the decimals, widened: the extended
// value nearest the decimal would be a different, closer number and change
// the results.
constexpr double kCopRatio = 0.618;
constexpr double kOpRatio = 1.0;
constexpr double kXopRatio = 1.6180339887;

// Rounding to float gives infinity from here on (the midpoint between
// FLT_MAX and 2^128 rounds to the even 2^128): 2^128 - 2^103, that is 25 ones
// followed by 103 zeros.
constexpr Extended kSingleOverflowEdge =
    Extended::FromBits(false, Extended::kExponentBias + 127, 0xFFFF'FF80'0000'0000);

constexpr int kShownDecimals = 3;

Extended Checked(Extended value) {
  if (!value.IsFinite()) throw OverflowError();
  return value;
}

float Level(Extended swing, double ratio, Extended c) {
  const Extended level = Checked(Checked(swing * Extended(ratio)) + c);
  if (level.Abs() >= kSingleOverflowEdge) throw OverflowError();
  return level.ToFloat();
}

// The general text cut after three decimals. A scientific text keeps its
// exponent, which alone tells the magnitude of a very small or large level.
std::u16string LevelText(float level, char16_t separator) {
  const std::u16string text = FormatGeneralText(Extended(level), separator);
  const std::size_t e = text.find(u'E');
  if (e == std::u16string::npos) return CutDecimals(text, kShownDecimals);
  return CutDecimals(std::u16string_view(text).substr(0, e), kShownDecimals) + text.substr(e);
}

}  // namespace

Levels ComputeLevels(Extended a, Extended b, Extended c) {
  const Extended swing = Checked(b - a);
  Levels levels{};
  levels.xop = Level(swing, kXopRatio, c);
  levels.op = Level(swing, kOpRatio, c);
  levels.cop = Level(swing, kCopRatio, c);
  return levels;
}

TargetTexts CalculateTargets(std::u16string_view a, std::u16string_view b, std::u16string_view c,
                             char16_t separator) {
  TargetTexts texts = BareTargetTexts();
  if (b.empty() || a.empty() || c.empty()) return texts;
  const Extended valueB = ParseDecimalText(b, separator);
  const Extended valueA = ParseDecimalText(a, separator);
  const Extended valueC = ParseDecimalText(c, separator);
  const Levels levels = ComputeLevels(valueA, valueB, valueC);
  texts.cop += LevelText(levels.cop, separator);
  texts.op += LevelText(levels.op, separator);
  texts.xop += LevelText(levels.xop, separator);
  return texts;
}

TargetTexts BareTargetTexts() {
  return {std::u16string(kCopPrefix), std::u16string(kOpPrefix), std::u16string(kXopPrefix)};
}

std::u16string CutDecimals(std::u16string_view text, int n) {
  std::u16string result;
  int k = 0;
  for (const char16_t c : text) {
    if (c == u',') ++k;
    if (k > n + 1) continue;
    result += c;
    if (k != 0) ++k;
  }
  return result;
}

}  // namespace core
