#include "core/decimal_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string>

#include "big_integer.h"
#include "raise.h"
#include "rounding.h"
#include "uint128.h"

namespace core {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The exponent is read only until its magnitude reaches this.
constexpr int kExponentStop = 500;

// Every rounding boundary of the extended format (a representable value or a
// midpoint between two, down to half the smallest denormal, 2^-16446) has
// fewer than 11,600 significant decimal digits. Digits beyond this many only
// matter through whether any of them is nonzero, which a single sticky '1'
// carries, so reading stays linear in the length of the text.
constexpr std::size_t kMaxSignificantDigits = 12000;

// The decimal form keeps 15 digits and decides their rounding on the 16th of
// 18 correctly rounded ones.
constexpr int kShownDigits = 15;
constexpr int kRoundedDigits = 18;

// Exponents of the decimal form beyond these take the scientific layout.
constexpr int kMaxFixedExponent = 15;
constexpr int kMinFixedExponent = -3;

// Up to 19 digits fit a 64-bit integer, and powers of five up to 5^27 fit 63
// bits: such a text's value is one exact 128-bit product or quotient.
constexpr int kMaxExactDigits = 19;
constexpr int kMaxExactPowerOfFive = 27;

// The general reading divides to a quotient of at least this many bits: two
// more than the significand, so the remainder only has to say "above".
constexpr int kQuotientBits = 66;

template <typename T, std::size_t N>
constexpr std::array<T, N> Powers(T base) {
  std::array<T, N> powers{};
  T power = 1;
  for (auto& p : powers) {
    p = power;
    power = power * base;
  }
  return powers;
}

constexpr auto kPowersOfFive64 = Powers<std::uint64_t, kMaxExactPowerOfFive + 1>(5);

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
    const auto power = kPowersOfFive64[static_cast<std::size_t>(e)];
    out = detail::RoundToExtended(false, detail::Uint128::Product(significand, power), e);
    return true;
  }
  // The numerator fills 128 bits, so the quotient has at least 65.
  const int shift = 128 - static_cast<int>(std::bit_width(significand));
  const detail::Uint128 numerator = detail::Uint128(significand) << shift;
  const detail::Uint128 divisor(kPowersOfFive64[static_cast<std::size_t>(-e)]);
  const detail::Uint128 quotient = numerator / divisor;
  const bool inexact = numerator - quotient * divisor != detail::Uint128(0);
  out = detail::RoundToExtended(false, quotient, e - shift, inexact);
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

// The exact value of a positive finite number rounded once to 18 significant
// digits (ties to even): value ~ 0.d1...d18 x 10^exponent.
struct RoundedDigits {
  char digits[kRoundedDigits];
  int exponent;
};

constexpr auto kPowersOfFive128 = Powers<detail::Uint128, 56>(5);      // 5^55 < 2^128
constexpr auto kPowersOfTen128 = Powers<detail::Uint128, 39>(10);      // 10^38 < 2^128
constexpr std::uint64_t kTenToTheRounded = 1'000'000'000'000'000'000;  // 10^18
static_assert(kTenToTheRounded == kPowersOfTen128[kRoundedDigits].low());

void WriteDigits(std::uint64_t n, RoundedDigits& out) {
  for (int i = kRoundedDigits - 1; i >= 0; --i) {
    out.digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

// Most levels and prices are m x 2^e with an integer m x 5^-e (or m x 2^e)
// that fits 128 bits; its decimal digits are then exact integer arithmetic.
// Returns false where it does not fit.
bool ExactRoundedDigits(Extended magnitude, RoundedDigits& out) {
  detail::UnpackedMagnitude u = detail::Unpack(magnitude);
  std::uint64_t significand = u.significand;
  int exponent = u.exponent;
  assert(significand != 0);  // zero never reaches here: it has no digits
  const int zeros = std::countr_zero(significand);
  significand >>= zeros;
  exponent += zeros;

  // magnitude = n x 10^scale
  detail::Uint128 n = significand;
  int scale = 0;
  const int bits = static_cast<int>(std::bit_width(significand));
  if (exponent >= 0) {
    if (bits + exponent > 128) return false;
    n = n << exponent;
  } else {
    if (-exponent >= static_cast<int>(kPowersOfFive128.size())) return false;
    const detail::Uint128 power = kPowersOfFive128[static_cast<std::size_t>(-exponent)];
    if (bits + detail::BitWidth(power) > 128) return false;
    n = n * power;
    scale = exponent;
  }

  int count = 1;
  while (count < static_cast<int>(kPowersOfTen128.size()) &&
         n >= kPowersOfTen128[static_cast<std::size_t>(count)]) {
    ++count;
  }
  if (count > kRoundedDigits) {
    const detail::Uint128 unit = kPowersOfTen128[static_cast<std::size_t>(count - kRoundedDigits)];
    const detail::Uint128 quotient = n / unit;
    const detail::Uint128 remainder = n - quotient * unit;
    n = quotient;
    const detail::Uint128 half = unit >> 1;
    if (remainder > half || (remainder == half && (n.low() & 1) != 0)) n = n + 1;
    if (n == kPowersOfTen128[kRoundedDigits]) {
      n = kPowersOfTen128[kRoundedDigits - 1];
      ++count;
    }
  } else {
    n = n * kPowersOfTen128[static_cast<std::size_t>(kRoundedDigits - count)];
  }
  WriteDigits(n.low(), out);
  out.exponent = count + scale;
  return true;
}

// floor(e x log10(2)), or one less: the retries below settle it.
int EstimatedDecimalExponent(int binaryExponent) {
  constexpr std::int64_t kLog10Of2Times2To32 = 1'292'913'986;
  return static_cast<int>((binaryExponent * kLog10Of2Times2To32) >> 32);
}

// Every finite value, through big integers: the 18-digit integer nearest to
// magnitude x 10^t is the quotient of m x 5^t x 2^(e + t) by the powers of
// five and two that are negative, rounded by comparing twice the remainder
// with the divisor. t comes from an estimate of the decimal exponent and is
// corrected once if the quotient does not have 18 digits.
void GeneralRoundedDigits(Extended magnitude, RoundedDigits& out) {
  const detail::UnpackedMagnitude u = detail::Unpack(magnitude);
  const int binaryExponent = static_cast<int>(std::bit_width(u.significand)) - 1 + u.exponent;
  int t = kRoundedDigits - 1 - EstimatedDecimalExponent(binaryExponent);
  for (;;) {
    detail::BigInteger numerator(u.significand);
    if (t >= 0) numerator.MultiplyByPowerOfFive(t);
    const int twos = u.exponent + t;
    if (twos >= 0) numerator.ShiftLeft(twos);
    std::uint64_t digits = 0;
    int comparedWithHalf = 0;  // the remainder against half the divisor
    if (t >= 0 && twos < 0) {
      // A power of two as divisor: the quotient and remainder are bits.
      const int low = -twos;
      digits = numerator.BitsFrom(low).low();
      const bool halfBit = (numerator.BitsFrom(low - 1).low() & 1) != 0;
      const bool below = numerator.AnyBitBelow(low - 1);
      comparedWithHalf = !halfBit ? -1 : (below ? 1 : 0);
    } else {
      detail::BigInteger divisor(1);
      if (t < 0) divisor.MultiplyByPowerOfFive(-t);
      if (twos < 0) divisor.ShiftLeft(-twos);
      // The quotient is below 10^19 < 2^64.
      digits = detail::DivideSmallQuotient(numerator, divisor, 64).low();
      numerator.ShiftLeft(1);
      const auto order = numerator <=> divisor;
      comparedWithHalf = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (digits >= kTenToTheRounded) {
      --t;
      continue;
    }
    if (digits < kTenToTheRounded / 10) {
      ++t;
      continue;
    }
    if (comparedWithHalf > 0 || (comparedWithHalf == 0 && (digits & 1) != 0)) ++digits;
    int exponent = kRoundedDigits - t;
    if (digits == kTenToTheRounded) {
      digits /= 10;
      ++exponent;
    }
    WriteDigits(digits, out);
    out.exponent = exponent;
    return;
  }
}

std::u16string ConversionMessage(std::u16string_view text) {
  std::u16string message = u"'";
  message += text;
  message += u"' is not a valid floating point value";
  return message;
}

}  // namespace

ConversionError::ConversionError(std::u16string_view text)
    : std::runtime_error(ToUtf8(ConversionMessage(text))), text_(text) {}

std::u16string ConversionError::message() const { return ConversionMessage(text_); }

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

DecimalForm ToDecimalForm(Extended value) {
  DecimalForm form;
  if (value.IsZero()) return form;
  form.negative = value.negative();
  RoundedDigits rounded;
  if (!ExactRoundedDigits(value.Abs(), rounded)) GeneralRoundedDigits(value.Abs(), rounded);
  form.exponent = rounded.exponent;

  char* const digits = rounded.digits;
  int count = kShownDigits;
  if (digits[kShownDigits] >= '5') {
    int i = kShownDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      count = 1;
      ++form.exponent;
    }
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  form.digits.assign(digits, static_cast<std::size_t>(count));
  return form;
}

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

std::u16string FormatGeneralText(Extended value, char16_t separator) {
  if (value.IsNaN()) return u"NAN";
  if (value.IsInfinity()) return value.negative() ? u"-INF" : u"INF";
  const detail::DecimalForm form = detail::ToDecimalForm(value);
  if (form.digits.empty()) return u"0";

  std::u16string text;
  text.reserve(24);
  if (form.negative) text += u'-';
  const std::string& digits = form.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = form.exponent;
  if (exponent > kMaxFixedExponent || exponent < kMinFixedExponent) {
    text += static_cast<char16_t>(digits[0]);
    if (count > 1) {
      text += separator;
      text.append(digits.begin() + 1, digits.end());
    }
    text += u'E';
    const int shown = exponent - 1;
    if (shown < 0) text += u'-';
    const std::string magnitude = std::to_string(shown < 0 ? -shown : shown);
    text.append(magnitude.begin(), magnitude.end());
  } else if (exponent <= 0) {
    text += u'0';
    if (count > 0) {
      text += separator;
      text.append(static_cast<std::size_t>(-exponent), u'0');
      text.append(digits.begin(), digits.end());
    }
  } else {
    for (int i = 0; i < exponent; ++i) {
      text += i < count ? static_cast<char16_t>(digits[static_cast<std::size_t>(i)]) : u'0';
    }
    if (count > exponent) {
      text += separator;
      text.append(digits.begin() + exponent, digits.end());
    }
  }
  return text;
}

}  // namespace core
