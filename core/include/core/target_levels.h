#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/decimal_text.h"

namespace core {

// Raised when a level does not fit the single-precision range, or an
// intermediate result does not fit the extended range.
class OverflowError : public std::runtime_error {
 public:
  OverflowError() : std::runtime_error("Floating point overflow") {}
};

// The texts of the result labels COP, OP and XOP.
struct TargetTexts {
  std::u16string cop, op, xop;
};

// What each label says before its level: Latin letters and one blank. The
// labels show these bare while a calculation runs and after one that failed.
inline constexpr std::u16string_view kCopPrefix = u"COP = ";
inline constexpr std::u16string_view kOpPrefix = u"OP = ";
inline constexpr std::u16string_view kXopPrefix = u"XOP = ";

// The three bare prefixes, as CalculateTargets returns them for an empty field.
TargetTexts BareTargetTexts();

// Projects the swing B - A from C with the ratios 0.618 (COP), 1 (OP) and
// 1.6180339887 (XOP) and returns "COP = ", "OP = " and "XOP = " followed by
// each level's general text cut three characters after its comma.
// - If any text is empty, returns the bare prefixes.
// - Reads B, A and C in that order; the first unreadable one throws its
//   ConversionError.
// - Each operation is done in Extended, each level rounded to float (ties to
//   even); a level of magnitude 2^128 - 2^103 or more, or an extended
//   overflow, throws OverflowError.
// - A level in scientific form keeps its exponent: the cut applies to the
//   mantissa only ("COP = 6,179E-5").
//   CalculateTargets(u"0,05", u"0,184", u"0,074", u',')
//     == {u"COP = 0,156", u"OP = 0,208", u"XOP = 0,290"}
TargetTexts CalculateTargets(std::u16string_view a, std::u16string_view b, std::u16string_view c,
                             char16_t separator);

// CalculateTargets as an outcome, for targets without exceptions
// (WebAssembly): the texts, or the error CalculateTargets throws and, for a
// ConversionError, the field it names (a view into the argument).
// CalculateTargets is this and a throw, so desktop and page run the same code.
enum class TargetsError { kNone, kConversion, kOverflow };
struct TargetsOutcome {
  TargetsError error = TargetsError::kNone;
  TargetTexts texts;            // when there is no error
  std::u16string_view refused;  // for kConversion
};
TargetsOutcome TryCalculateTargets(std::u16string_view a, std::u16string_view b,
                                   std::u16string_view c, char16_t separator);

// Keeps everything up to and including the n-th character after the first
// comma (U+002C, whatever the locale's separator) and drops the rest; no
// rounding, no padding. A text without a comma comes back whole.
//   CutDecimals(u"0,156811997294426", 3) == u"0,156"
//   CutDecimals(u"4", 3) == u"4"
std::u16string CutDecimals(std::u16string_view text, int n);

// The three levels as single values, before they become text.
struct Levels {
  float cop, op, xop;
};

// The arithmetic of CalculateTargets on values already read: XOP, OP, COP in
// this order; throws OverflowError as CalculateTargets does.
Levels ComputeLevels(Extended a, Extended b, Extended c);

}  // namespace core
