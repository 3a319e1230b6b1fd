#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/extended.h"

namespace core {

// Raised for a text that is not a number. what() is, in UTF-8,
// "'<text>' is not a valid floating point value" with the whole text as given
// (blanks included); an unpaired UTF-16 surrogate shows as U+FFFD.
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(std::u16string_view text);
  // The refused text, unit for unit.
  const std::u16string& text() const noexcept { return text_; }
  // The message of what(), in UTF-16 with the text unit for unit.
  std::u16string message() const;
  // Where message() quotes the text: the units before it, the same for every
  // text, so that a reader can show the quoted part apart.
  static std::size_t quotedStart() noexcept;

 private:
  std::u16string text_;
};

// Reads a decimal number:
//   blanks* [+|-] digits* [separator digits*] [(E|e) [+|-] digits*] blanks*
// where a blank is U+0020 only and at least one digit or the separator must
// stand between the sign and the exponent. The exponent stops being read once
// its magnitude reaches 500, so "1E5000" has a '0' left over and is refused.
// The exact decimal value is rounded once to the nearest Extended (ties to
// even), however many digits the text has; values below the normal range
// become denormals or zero silently.
// Throws ConversionError for anything else and for values beyond the range.
//   ParseDecimalText(u" 5 ", u',') == 5
//   ParseDecimalText(u",5", u',') == 0.5
//   ParseDecimalText(u",", u',') == 0
Extended ParseDecimalText(std::u16string_view text, char16_t separator);

// ParseDecimalText as an outcome, for targets without exceptions
// (WebAssembly): the same value, or std::nullopt where ParseDecimalText
// throws. ParseDecimalText is this and a throw, so both run the same code.
//   TryParseDecimalText(u"1E5000", u',') == std::nullopt
std::optional<Extended> TryParseDecimalText(std::u16string_view text, char16_t separator);

// Writes a finite value as the shortest general text of at most 15
// significant digits. The exact value is rounded once to 18 significant digits
// (ties to even); the first 15 are then rounded up if the 16th is 5 or more,
// and trailing zeros are dropped. Decimal exponents E (value = 0.d1d2... x 10^E)
// above 15 or below -3 give the scientific form with 'E' and no '+'.
//   FormatGeneralText(Extended(-0.5), u',') == u"-0,5"
//   FormatGeneralText(Extended(6.25e-5), u',') == u"6,25E-5"
//   FormatGeneralText(Extended(1.5e16), u',') == u"1,5E16"
// Infinities and NaN, which the calculation never passes, give "INF", "-INF"
// and "NAN".
std::u16string FormatGeneralText(Extended value, char16_t separator);

namespace detail {

// The first step of reading: where the parts of a number stand in the text.
struct ScannedNumber {
  bool valid = false;  // the whole text matched the grammar
  bool negative = false;
  std::u16string_view integerDigits;
  std::u16string_view fractionDigits;
  int exponent = 0;  // signed, magnitude at most 4999
};
ScannedNumber ScanDecimalText(std::u16string_view text, char16_t separator);

// A finite nonzero value as 0.d1...dn x 10^exponent, n <= 15, no trailing
// zero; zero has no digits and exponent 0.
struct DecimalForm {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
DecimalForm ToDecimalForm(Extended value);
// The 18 correctly rounded digits behind a form come one of three ways:
// exact 128-bit integers where the value fits them, else a 128-bit
// approximation of the value times a power of ten where that is far enough
// from a rounding boundary to decide, else big integers. kFastest tries them
// in that order, so it too ends on big integers for the values the first two
// cannot settle; kBigIntegers takes the last way alone, for tests to compare.
enum class DigitsWay { kFastest, kBigIntegers };
DecimalForm ToDecimalForm(Extended value, DigitsWay way);

}  // namespace detail
}  // namespace core
