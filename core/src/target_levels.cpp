#include "core/target_levels.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "raise.h"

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

// The level, or nothing when it or an intermediate result overflows.
std::optional<float> Level(Extended swing, double ratio, Extended c) {
  const Extended projected = swing * Extended(ratio);
  if (!projected.IsFinite()) return std::nullopt;
  const Extended level = projected + c;
  if (!level.IsFinite() || level.Abs() >= kSingleOverflowEdge) return std::nullopt;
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

// The levels, or nothing where ComputeLevels throws.
std::optional<Levels> TryComputeLevels(Extended a, Extended b, Extended c) {
  const Extended swing = b - a;
  if (!swing.IsFinite()) return std::nullopt;
  const std::optional<float> xop = Level(swing, kXopRatio, c);
  const std::optional<float> op = Level(swing, kOpRatio, c);
  const std::optional<float> cop = Level(swing, kCopRatio, c);
  if (!xop || !op || !cop) return std::nullopt;
  return Levels{*cop, *op, *xop};
}

}  // namespace

Levels ComputeLevels(Extended a, Extended b, Extended c) {
  const std::optional<Levels> levels = TryComputeLevels(a, b, c);
  if (!levels) detail::Raise(OverflowError());
  return *levels;
}

TargetsOutcome TryCalculateTargets(std::u16string_view a, std::u16string_view b,
                                   std::u16string_view c, char16_t separator) {
  TargetsOutcome outcome;
  outcome.texts = BareTargetTexts();
  if (b.empty() || a.empty() || c.empty()) return outcome;
  std::optional<Extended> values[3];  // B, A, C: the order of reading
  const std::u16string_view fields[3] = {b, a, c};
  for (int i = 0; i < 3; ++i) {
    values[i] = TryParseDecimalText(fields[i], separator);
    if (!values[i]) {
      outcome.error = TargetsError::kConversion;
      outcome.refused = fields[i];
      return outcome;
    }
  }
  const std::optional<Levels> levels = TryComputeLevels(*values[1], *values[0], *values[2]);
  if (!levels) {
    outcome.error = TargetsError::kOverflow;
    return outcome;
  }
  outcome.texts.cop += LevelText(levels->cop, separator);
  outcome.texts.op += LevelText(levels->op, separator);
  outcome.texts.xop += LevelText(levels->xop, separator);
  return outcome;
}

TargetTexts CalculateTargets(std::u16string_view a, std::u16string_view b, std::u16string_view c,
                             char16_t separator) {
  TargetsOutcome outcome = TryCalculateTargets(a, b, c, separator);
  switch (outcome.error) {
    case TargetsError::kConversion:
      detail::Raise(ConversionError(outcome.refused));
    case TargetsError::kOverflow:
      detail::Raise(OverflowError());
    case TargetsError::kNone:
      break;
  }
  return std::move(outcome.texts);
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
