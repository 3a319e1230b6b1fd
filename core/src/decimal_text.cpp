#include "core/decimal_text.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "big_integer.h"
#include "power_of_ten_table.h"
#include "powers.h"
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

// The exact value of a positive finite number rounded once to 18 significant
// digits (ties to even): value ~ 0.d1...d18 x 10^exponent.
struct RoundedDigits {
  char digits[kRoundedDigits];
  int exponent;
};

constexpr std::uint64_t kTenToTheRounded = detail::kPowersOfTen[kRoundedDigits].low();
static_assert(kTenToTheRounded == 1'000'000'000'000'000'000);

// Ties to even: whether the digits go up by one, given how the rest of the
// value compares with half a unit of their last place.
bool RoundsUp(std::uint64_t digits, std::strong_ordering restAgainstHalf) {
  return restAgainstHalf > 0 || (restAgainstHalf == 0 && (digits & 1) != 0);
}

// The step that ends every way to the 18 digits: `digits`, 18 of them, go
// up by one where `up`, and a carry to 10^18 leaves 10^17 one place higher.
void WriteRoundedDigits(std::uint64_t digits, bool up, int exponent, RoundedDigits& out) {
  assert(digits >= kTenToTheRounded / 10 && digits < kTenToTheRounded);
  if (up && ++digits == kTenToTheRounded) {
    digits /= 10;
    ++exponent;
  }
  for (int i = kRoundedDigits - 1; i >= 0; --i) {
    out.digits[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  out.exponent = exponent;
}

// Most levels and prices are m x 2^e with an integer m x 5^-e (or m x 2^e)
// that fits 128 bits; its decimal digits are then exact integer arithmetic.
// Returns false where it does not fit.
bool ExactRoundedDigits(Extended magnitude, RoundedDigits& out) {
  using detail::kPowersOfTen;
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
    if (-exponent >= static_cast<int>(detail::kPowersOfFive.size())) return false;
    const detail::Uint128 power = detail::kPowersOfFive[static_cast<std::size_t>(-exponent)];
    if (bits + detail::BitWidth(power) > 128) return false;
    n = n * power;
    scale = exponent;
  }

  // n has floor((width - 1) log10 2) + 1 digits, or one more; 1233 / 2^12
  // gives that floor exactly for every width up to 128.
  constexpr int kLog10Of2Times2To12 = 1233;
  int count = 1 + ((detail::BitWidth(n) - 1) * kLog10Of2Times2To12 >> 12);
  if (count < static_cast<int>(kPowersOfTen.size()) &&
      n >= kPowersOfTen[static_cast<std::size_t>(count)]) {
    ++count;
  }
  if (count <= kRoundedDigits) {
    n = n * kPowersOfTen[static_cast<std::size_t>(kRoundedDigits - count)];
    WriteRoundedDigits(n.low(), false, count + scale, out);
    return true;
  }
  const detail::Uint128 unit = kPowersOfTen[static_cast<std::size_t>(count - kRoundedDigits)];
  const auto [digits, rest] = detail::DivMod(n, unit);
  WriteRoundedDigits(digits.low(), RoundsUp(digits.low(), rest <=> (unit >> 1)), count + scale,
                     out);
  return true;
}

// floor(e x log10 2), exactly: checked against exact integer arithmetic for
// every |e| <= 16,600, which covers every binary exponent of the format.
// A value in [2^e, 2^(e + 1)) times 10^(17 - that) therefore has 18 or 19
// digits before the point, never 17 and never 20.
[[maybe_unused]] constexpr int kMaxCheckedBinaryExponent = 16'600;
int DecimalExponent(int binaryExponent) {
  assert(binaryExponent >= -kMaxCheckedBinaryExponent &&
         binaryExponent <= kMaxCheckedBinaryExponent);
  constexpr std::int64_t kLog10Of2Times2To32 = 1'292'913'986;
  return static_cast<int>((binaryExponent * kLog10Of2Times2To32) >> 32);
}

// The integer part of magnitude x 10^t and how the fraction left over
// compares with one half.
struct ScaledDigits {
  std::uint64_t digits;
  std::strong_ordering restAgainstHalf;
};

// The retry shared by the ways that scale by a power of ten: t is first the
// one that gives 18 or 19 digits, and one less where there are 19, so the
// step runs at most twice.
// scaled(t) gives the digits, or nothing where that way cannot tell them.
template <typename Scaled>
bool ScaledRoundedDigits(int binaryExponent, Scaled scaled, RoundedDigits& out) {
  for (int t = kRoundedDigits - 1 - DecimalExponent(binaryExponent);; --t) {
    const std::optional<ScaledDigits> s = scaled(t);
    if (!s) return false;
    if (s->digits < kTenToTheRounded) {
      WriteRoundedDigits(s->digits, RoundsUp(s->digits, s->restAgainstHalf), kRoundedDigits - t,
                         out);
      return true;
    }
  }
}

// The top 128 bits of a x b, normalized; short of the exact product by less
// than 2^-126 of it.
detail::WideValue Multiply(detail::WideValue a, detail::WideValue b) {
  using detail::Uint128;
  const Uint128 highHigh = Uint128::Product(a.s.high(), b.s.high());
  const Uint128 highLow = Uint128::Product(a.s.high(), b.s.low());
  const Uint128 lowHigh = Uint128::Product(a.s.low(), b.s.high());
  const Uint128 lowLow = Uint128::Product(a.s.low(), b.s.low());
  const Uint128 middle = Uint128(highLow.low()) + Uint128(lowHigh.low()) + Uint128(lowLow.high());
  Uint128 top = highHigh + Uint128(highLow.high()) + Uint128(lowHigh.high()) + (middle >> 64);
  int e = a.e + b.e + 128;
  if (top.high() >> 63 == 0) {
    top = top << 1 | Uint128(middle.low() >> 63);
    --e;
  }
  return {top, e};
}

// 10^t from the table, short of it by less than 2^-121 of it.
detail::WideValue PowerOfTen(int t) {
  detail::WideValue power{detail::Uint128(1) << 127, -127};
  const detail::WideValue* const table = t >= 0 ? detail::kPowersOfTenUp : detail::kPowersOfTenDown;
  unsigned magnitude = static_cast<unsigned>(t >= 0 ? t : -t);
  assert(magnitude < (1u << detail::kPowerSteps));
  for (int k = 0; magnitude != 0; ++k, magnitude >>= 1) {
    if ((magnitude & 1) != 0) power = Multiply(power, table[k]);
  }
  return power;
}

// Every finite value, the fast way: magnitude x 10^t to 128 bits, which is
// within 2^-56 of the exact value below 10^19. When its fraction is that
// close to 0, 1/2 or 1, the integer part or the rounding is in doubt and
// this gives up (false) for the exact way; otherwise both are certain.
bool ApproximateRoundedDigits(Extended magnitude, RoundedDigits& out) {
  using detail::Uint128;
  // The fraction must stay this many bits of the unit away from a doubt.
  constexpr int kDoubtBits = 48;
  const detail::UnpackedMagnitude u = detail::Unpack(magnitude);
  const int leading = std::countl_zero(u.significand);
  const std::uint64_t m = u.significand << leading;  // top bit set: full precision
  const auto scaled = [&](int t) -> std::optional<ScaledDigits> {
    const detail::WideValue power = PowerOfTen(t);
    const Uint128 x =
        Uint128::Product(m, power.s.high()) + Uint128(Uint128::Product(m, power.s.low()).high());
    // x x 2^-shift ~ magnitude x 10^t, x at least 2^126.
    const int shift = -(power.e + 64 + u.exponent - leading);
    if (shift < 64 || shift >= 128) return std::nullopt;
    const std::uint64_t digits = (x >> shift).low();
    if (digits >= kTenToTheRounded) return ScaledDigits{digits, std::strong_ordering::equal};
    // Short of 10^17 only by the approximation: in doubt.
    if (digits < kTenToTheRounded / 10) return std::nullopt;
    const Uint128 unit = Uint128(1) << shift;
    const Uint128 fraction = x - (Uint128(digits) << shift);
    const Uint128 doubt = Uint128(1) << (shift - kDoubtBits);
    const Uint128 half = unit >> 1;
    const Uint128 fromHalf = fraction > half ? fraction - half : half - fraction;
    if (fraction < doubt || unit - fraction < doubt || fromHalf < doubt) return std::nullopt;
    return ScaledDigits{digits, fraction <=> half};
  };
  return ScaledRoundedDigits(u.exponent - leading + 63, scaled, out);
}

// Every finite value, through big integers: the 18-digit integer nearest to
// magnitude x 10^t is the quotient of m x 5^t x 2^(e + t) by the powers of
// five and two that are negative, rounded by comparing twice the remainder
// with the divisor.
void GeneralRoundedDigits(Extended magnitude, RoundedDigits& out) {
  const detail::UnpackedMagnitude u = detail::Unpack(magnitude);
  const auto scaled = [&](int t) -> std::optional<ScaledDigits> {
    detail::BigInteger numerator(u.significand);
    if (t >= 0) numerator.MultiplyByPowerOfFive(t);
    const int twos = u.exponent + t;
    if (twos >= 0) numerator.ShiftLeft(twos);
    if (t >= 0 && twos < 0) {
      // A power of two as divisor: the quotient and remainder are bits.
      const int low = -twos;
      const std::uint64_t digits = numerator.BitsFrom(low).low();
      const bool halfBit = (numerator.BitsFrom(low - 1).low() & 1) != 0;
      const bool below = numerator.AnyBitBelow(low - 1);
      return ScaledDigits{
          digits, !halfBit ? std::strong_ordering::less
                           : (below ? std::strong_ordering::greater : std::strong_ordering::equal)};
    }
    detail::BigInteger divisor(1);
    if (t < 0) divisor.MultiplyByPowerOfFive(-t);
    if (twos < 0) divisor.ShiftLeft(-twos);
    // Below 10^19 < 2^64, the decimal exponent being exact.
    const std::uint64_t digits = detail::DivideSmallQuotient(numerator, divisor, 64).low();
    numerator.ShiftLeft(1);
    return ScaledDigits{digits, numerator <=> divisor};
  };
  const int binaryExponent = static_cast<int>(std::bit_width(u.significand)) - 1 + u.exponent;
  [[maybe_unused]] const bool written = ScaledRoundedDigits(binaryExponent, scaled, out);
  assert(written);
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
    : std::runtime_error(ToUtf8(ConversionMessage(text))), text_(text) {}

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

DecimalForm ToDecimalForm(Extended value, DigitsWay way) {
  DecimalForm form;
  if (value.IsZero()) return form;
  form.negative = value.negative();
  RoundedDigits rounded;
  if (way == DigitsWay::kBigIntegers || (!ExactRoundedDigits(value.Abs(), rounded) &&
                                         !ApproximateRoundedDigits(value.Abs(), rounded))) {
    GeneralRoundedDigits(value.Abs(), rounded);
  }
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
