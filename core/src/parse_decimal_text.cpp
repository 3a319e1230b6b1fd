// Reading decimal text: the scan of its form, then one correctly rounded
// conversion to the extended format, and the error for a text it cannot read.
#include <cstdint>
#include <optional>
#include <string>

#include "big_integer.h"
#include "core/decimal_text.h"
#include "powers.h"
#include "raise.h"
#include "rounding.h"
#include "uint128.h"
#include "utf8.h"

namespace core {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The exponent is read only until its magnitude reaches this.
constexpr int kExponentStop = 500;

// Every rounding boundary of the extended format (a representable value or a
// midpoint between two, down to half the smallest denormal, 2^-16446) has
// fewer than 11,600 significant decimal digits. Digits beyond this many only
// matter through whether any of them is nonzero, which a single sticky '1'
// carries, so reading stays linear in the length of the text.
constexpr std::size_t kMaxSignificantDigits = 12000;

// Up to 19 digits fit a 64-bit integer, and powers of five up to 5^27 fit 63
// bits: such a text's value is one exact 128-bit product or quotient.
constexpr int kMaxExactDigits = 19;
constexpr int kMaxExactPowerOfFive = 27;

// The general reading divides to a quotient of at least this many bits: two
// more than the significand, so the remainder only has to say "above".
constexpr int kQuotientBits = 66;

static_assert(detail::BitWidth(detail::kPowersOfFive[kMaxExactPowerOfFive]) <= 63);

// The digits times 10^exponent, both already checked, rounded once to the
// nearest Extended with exact integer arithmetic: times 5^exponent, or
// divided by 5^-exponent to a quotient of kQuotientBits bits or more whose
// remainder breaks ties. Returns false when the value is beyond the range.
bool DigitsToExtended(std::string_view digits, std::int64_t exponent, Extended& out) {
  // Nonzero extended values lie between 10^-4951 and 10^4933: one this far
  // out is an overflow or zero, and the big integers stay bounded.
  constexpr std::int64_t kFarOutside = 5000;
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  if (magnitude > kFarOutside) return false;
  if (magnitude < -kFarOutside) {
    out = Extended();
    return true;
  }
  const int e = static_cast<int>(exponent);
  detail::BigInteger n = detail::BigInteger::FromDigits(digits);
  if (e >= 0) {
    n.MultiplyByPowerOfFive(e);
    const int low = std::max(n.BitWidth() - 127, 0);
    out = detail::RoundToExtended(false, n.BitsFrom(low), e + low, n.AnyBitBelow(low));
  } else {
    detail::BigInteger d(1);
    d.MultiplyByPowerOfFive(-e);
    // n x 2^shift / d lies in [2^(kQuotientBits - 1), 2^(kQuotientBits + 1)).
    const int shift = kQuotientBits + d.BitWidth() - n.BitWidth();
    if (shift >= 0) {
      n.ShiftLeft(shift);
    } else {
      d.ShiftLeft(-shift);
    }
    const detail::Uint128 quotient = detail::DivideSmallQuotient(n, d, kQuotientBits + 2);
    out = detail::RoundToExtended(false, quotient, e - shift, !n.IsZero());
  }
  return out.IsFinite();
}

// The value of the digits, integer and fraction together, times
// 10^(exponent - fraction digits), for few digits and a small exponent: one
// exact 128-bit product, or a 128-bit quotient of 65 bits or more with its
// remainder. Returns false where that does not hold.
bool ShortDigitsToExtended(const detail::ScannedNumber& scanned, Extended& out) {
  std::uint64_t significand = 0;
  int count = 0;
  for (const std::u16string_view part : {scanned.integerDigits, scanned.fractionDigits}) {
    for (const char16_t c : part) {
      if (count == 0 && c == u'0') continue;
      if (++count > kMaxExactDigits) return false;
      significand = significand * 10 + static_cast<std::uint64_t>(c - u'0');
    }
  }
  if (significand == 0) {
    out = Extended();
    return true;
  }
  const std::int64_t exponent =
      scanned.exponent - static_cast<std::int64_t>(scanned.fractionDigits.size());
  if (exponent < -kMaxExactPowerOfFive || exponent > kMaxExactPowerOfFive) return false;
  const int e = static_cast<int>(exponent);
  if (e >= 0) {
    const std::uint64_t power = detail::kPowersOfFive[static_cast<std::size_t>(e)].low();
    out = detail::RoundToExtended(false, detail::Uint128::Product(significand, power), e);
    return true;
  }
  // The numerator fills 128 bits, so the quotient has at least 65.
  const int shift = 128 - static_cast<int>(std::bit_width(significand));
  const detail::Uint128 numerator = detail::Uint128(significand) << shift;
  const auto [quotient, remainder] =
      detail::DivMod(numerator, detail::kPowersOfFive[static_cast<std::size_t>(-e)]);
  out = detail::RoundToExtended(false, quotient, e - shift, remainder != detail::Uint128(0));
  return true;
}

// The same for any number of digits and any exponent. Returns false for a
// value beyond the range.
bool LongDigitsToExtended(const detail::ScannedNumber& scanned, Extended& out) {
  std::string digits;
  std::int64_t dropped = 0;  // significant digits left out, counted for the exponent
  bool droppedNonZero = false;
  for (const std::u16string_view part : {scanned.integerDigits, scanned.fractionDigits}) {
    for (const char16_t c : part) {
      if (digits.empty() && c == u'0') continue;
      if (digits.size() < kMaxSignificantDigits) {
        digits += static_cast<char>(c);
      } else {
        ++dropped;
        droppedNonZero = droppedNonZero || c != u'0';
      }
    }
  }
  if (digits.empty()) {
    out = Extended();
    return true;
  }
  if (droppedNonZero) {
    digits += '1';
    --dropped;
  }
  const std::int64_t exponent =
      scanned.exponent - static_cast<std::int64_t>(scanned.fractionDigits.size()) + dropped;
  return DigitsToExtended(digits, exponent, out);
}

constexpr std::u16string_view kQuoteOpen = u"'";

std::u16string ConversionMessage(std::u16string_view text) {
  std::u16string message(kQuoteOpen);
  message += text;
  message += u"' is not a valid floating point value";
  return message;
}

}  // namespace

ConversionError::ConversionError(std::u16string_view text)
    : std::runtime_error(detail::ToUtf8(ConversionMessage(text))), text_(text) {}
std::u16string ConversionError::message() const { return ConversionMessage(text_); }

std::size_t ConversionError::quotedStart() noexcept { return kQuoteOpen.size(); }

namespace detail {

ScannedNumber ScanDecimalText(std::u16string_view text, char16_t separator) {
  ScannedNumber scanned;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    scanned.negative = text[i] == u'-';
    ++i;
  }
  const std::size_t integerBegin = i;
  while (i < n && IsDigit(text[i])) ++i;
  scanned.integerDigits = text.substr(integerBegin, i - integerBegin);
  bool hasSeparator = false;
  if (i < n && text[i] == separator) {
    hasSeparator = true;
    const std::size_t fractionBegin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    scanned.fractionDigits = text.substr(fractionBegin, i - fractionBegin);
  }
  if (scanned.integerDigits.empty() && !hasSeparator) return scanned;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      negativeExponent = text[i] == u'-';
      ++i;
    }
    int magnitude = 0;
    while (i < n && IsDigit(text[i])) {
      magnitude = magnitude * 10 + (text[i] - u'0');
      ++i;
      if (magnitude >= kExponentStop) break;
    }
    scanned.exponent = negativeExponent ? -magnitude : magnitude;
  }
  while (i < n && text[i] == u' ') ++i;
  scanned.valid = i == n;
  return scanned;
}

DecimalForm ToDecimalForm(Extended value) { return ToDecimalForm(value, DigitsWay::kFastest); }

}  // namespace detail

std::optional<Extended> TryParseDecimalText(std::u16string_view text, char16_t separator) {
  const detail::ScannedNumber scanned = detail::ScanDecimalText(text, separator);
  if (!scanned.valid) return std::nullopt;
  Extended magnitude;
  if (!ShortDigitsToExtended(scanned, magnitude) && !LongDigitsToExtended(scanned, magnitude)) {
    return std::nullopt;
  }
  return scanned.negative ? -magnitude : magnitude;
}

Extended ParseDecimalText(std::u16string_view text, char16_t separator) {
  const std::optional<Extended> value = TryParseDecimalText(text, separator);
  if (!value) detail::Raise(ConversionError(text));
  return *value;
}

}  // namespace core
