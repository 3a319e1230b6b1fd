#include "core/decimal_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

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

// Up to 19 digits fit a 64-bit integer, and powers of ten up to 10^27
// (2^27 x 5^27, 5^27 < 2^64) fit the 64-bit significand exactly.
constexpr int kMaxExactDigits = 19;
constexpr int kMaxExactPowerOfTen = 27;

template <typename T, std::size_t N>
constexpr std::array<T, N> Powers(T base) {
  std::array<T, N> powers{};
  T power = 1;
  for (auto& p : powers) {
    p = power;
    power *= base;
  }
  return powers;
}

constexpr auto kPowersOfTen = Powers<Extended, kMaxExactPowerOfTen + 1>(10);

// Converts significant digits times 10^exponent, both already checked, to
// the nearest Extended. Returns false when the value is beyond the range.
bool DigitsToExtended(std::string& digits, std::int64_t exponent, Extended& out) {
  // Nonzero extended values lie between 10^-4951 and 10^4933: one this far
  // out is an overflow or zero, and the library never sees a huge exponent.
  constexpr std::int64_t kFarOutside = 5000;
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  if (magnitude > kFarOutside) return false;
  if (magnitude < -kFarOutside) {
    out = 0;
    return true;
  }
  digits += 'e';
  digits += std::to_string(exponent);
  const char* first = digits.data();
  const char* last = first + digits.size();
  const auto [end, ec] = std::from_chars(first, last, out, std::chars_format::general);
  if (ec == std::errc() && end == last) return true;
  if (ec == std::errc::result_out_of_range && magnitude <= 0) {
    // from_chars reports a result below the normal range as out of range and
    // gives no value; strtold rounds it to the correct denormal. The text is
    // ASCII digits and an exponent without a decimal point, which no locale
    // reads differently.
    out = std::strtold(first, nullptr);
    return true;
  }
  return false;
}

// The value of the digits, integer and fraction together, times
// 10^(exponent - fraction digits), for few digits and a small exponent: both
// factors are then exact and one multiplication or division rounds once,
// correctly. Returns false where that does not hold.
bool ShortDigitsToExtended(const detail::ScannedNumber& scanned, Extended& out) {
  std::uint64_t significand = 0;
  int count = 0;
  for (const std::u16string_view part : {scanned.integerDigits, scanned.fractionDigits}) {
    for (const char16_t c : part) {
      if (count == 0 && c == u'0') continue;
      if (++count > kMaxExactDigits) return false;
      significand = significand * 10 + (c - u'0');
    }
  }
  if (significand == 0) {
    out = 0;
    return true;
  }
  const std::int64_t exponent =
      scanned.exponent - static_cast<std::int64_t>(scanned.fractionDigits.size());
  if (exponent < -kMaxExactPowerOfTen || exponent > kMaxExactPowerOfTen) return false;
  const Extended digits = static_cast<Extended>(significand);
  const auto power = static_cast<std::size_t>(exponent >= 0 ? exponent : -exponent);
  out = exponent >= 0 ? digits * kPowersOfTen[power] : digits / kPowersOfTen[power];
  return true;
}

// The same for any number of digits and any exponent, through the library's
// correctly rounded conversion. Returns false for a value beyond the range.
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
    out = 0;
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

__extension__ using Uint128 = unsigned __int128;

constexpr auto kPowersOfFive128 = Powers<Uint128, 56>(5);  // 5^55 < 2^128
constexpr auto kPowersOfTen128 = Powers<Uint128, 39>(10);  // 10^38 < 2^128

int BitWidth(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                   : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

// Most levels and prices are m x 2^e with an integer m x 5^-e (or m x 2^e)
// that fits 128 bits; its decimal digits are then exact integer arithmetic.
// Returns false where it does not fit.
bool ExactRoundedDigits(Extended magnitude, RoundedDigits& out) {
  // The x87 format: the 64-bit significand with its integer bit, then the
  // sign and the 15-bit biased exponent; denormals have exponent field 0 and
  // the scale of the smallest normal.
  constexpr int kExponentBias = 16383;
  constexpr int kFractionBits = 63;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&magnitude);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::uint16_t biased = 0;
  std::memcpy(&biased, bytes + sizeof significand, sizeof biased);
  biased &= 0x7FFF;  // drop the sign
  int exponent = (biased == 0 ? 1 : biased) - kExponentBias - kFractionBits;
  assert(significand != 0);  // zero never reaches here: it has no digits
  const int zeros = std::countr_zero(significand);
  significand >>= zeros;
  exponent += zeros;

  // magnitude = n x 10^scale
  Uint128 n = significand;
  int scale = 0;
  const int bits = static_cast<int>(std::bit_width(significand));
  if (exponent >= 0) {
    if (bits + exponent > 128) return false;
    n <<= exponent;
  } else {
    if (-exponent >= static_cast<int>(kPowersOfFive128.size())) return false;
    const Uint128 power = kPowersOfFive128[static_cast<std::size_t>(-exponent)];
    if (bits + BitWidth(power) > 128) return false;
    n *= power;
    scale = exponent;
  }

  int count = 1;
  while (count < static_cast<int>(kPowersOfTen128.size()) &&
         n >= kPowersOfTen128[static_cast<std::size_t>(count)]) {
    ++count;
  }
  if (count > kRoundedDigits) {
    const Uint128 unit = kPowersOfTen128[static_cast<std::size_t>(count - kRoundedDigits)];
    const Uint128 quotient = n / unit;
    const Uint128 remainder = n - quotient * unit;
    n = quotient;
    const Uint128 half = unit / 2;
    if (remainder > half || (remainder == half && (n & 1) != 0)) ++n;
    if (n == kPowersOfTen128[kRoundedDigits]) {
      n = kPowersOfTen128[kRoundedDigits - 1];
      ++count;
    }
  } else {
    n *= kPowersOfTen128[static_cast<std::size_t>(kRoundedDigits - count)];
  }
  auto digits = static_cast<std::uint64_t>(n);
  for (int i = kRoundedDigits - 1; i >= 0; --i) {
    out.digits[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  out.exponent = count + scale;
  return true;
}

// The general way, through the library's correctly rounded conversion.
void LibraryRoundedDigits(Extended magnitude, RoundedDigits& out) {
  // "d.ddddddddddddddddde-123"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kRoundedDigits - 1);
  out.digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kRoundedDigits, out.digits + 1);
  const char* e = buffer + 1 + kRoundedDigits;  // at the 'e'
  int exponent = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, exponent);
  out.exponent = exponent + 1;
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
  if (value == 0) return form;
  form.negative = std::signbit(value);
  RoundedDigits rounded;
  if (!ExactRoundedDigits(std::fabs(value), rounded))
    LibraryRoundedDigits(std::fabs(value), rounded);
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

Extended ParseDecimalText(std::u16string_view text, char16_t separator) {
  const detail::ScannedNumber scanned = detail::ScanDecimalText(text, separator);
  if (!scanned.valid) throw ConversionError(text);
  Extended magnitude = 0;
  if (!ShortDigitsToExtended(scanned, magnitude) && !LongDigitsToExtended(scanned, magnitude)) {
    throw ConversionError(text);
  }
  return scanned.negative ? -magnitude : magnitude;
}

std::u16string FormatGeneralText(Extended value, char16_t separator) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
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
