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

  // n has floor((width - 1) log10 2) + 1 digits, or one more; 1233 / 2^12
  // gives that floor exactly for every width up to 128.
  constexpr int kLog10Of2Times2To12 = 1233;
  int count = 1 + ((detail::BitWidth(n) - 1) * kLog10Of2Times2To12 >> 12);
  if (count < static_cast<int>(kPowersOfTen128.size()) &&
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

// A positive value as s x 2^e with s in [2^127, 2^128): 128 bits of an
// inexact value, for the fast way to the 18 digits.
struct WideValue {
  detail::Uint128 s;
  int e;
};

// 10^(2^k) and 10^-(2^k), k = 0 to 12, rounded to 128 bits (to nearest):
// their products make every 10^t the 18 digits need, |t| < 8192. Worked out
// with exact rational arithmetic.
constexpr int kPowerSteps = 13;
constexpr WideValue kPowersOfTenUp[kPowerSteps] = {
    {detail::Uint128(0xa000000000000000, 0x0000000000000000), -124},   // 10^1
    {detail::Uint128(0xc800000000000000, 0x0000000000000000), -121},   // 10^2
    {detail::Uint128(0x9c40000000000000, 0x0000000000000000), -114},   // 10^4
    {detail::Uint128(0xbebc200000000000, 0x0000000000000000), -101},   // 10^8
    {detail::Uint128(0x8e1bc9bf04000000, 0x0000000000000000), -74},    // 10^16
    {detail::Uint128(0x9dc5ada82b70b59d, 0xf020000000000000), -21},    // 10^32
    {detail::Uint128(0xc2781f49ffcfa6d5, 0x3cbf6b71c76b25fb), 85},     // 10^64
    {detail::Uint128(0x93ba47c980e98cdf, 0xc66f336c36b10137), 298},    // 10^128
    {detail::Uint128(0xaa7eebfb9df9de8d, 0xddbb901b98feeab8), 723},    // 10^256
    {detail::Uint128(0xe319a0aea60e91c6, 0xcc655c54bc5058f9), 1573},   // 10^512
    {detail::Uint128(0xc976758681750c17, 0x650d3d28f18b50ce), 3274},   // 10^1024
    {detail::Uint128(0x9e8b3b5dc53d5de4, 0xa74d28ce329ace52), 6676},   // 10^2048
    {detail::Uint128(0xc46052028a20979a, 0xc94c153f804a4a92), 13479},  // 10^4096
};
constexpr WideValue kPowersOfTenDown[kPowerSteps] = {
    {detail::Uint128(0xcccccccccccccccc, 0xcccccccccccccccd), -131},    // 10^-1
    {detail::Uint128(0xa3d70a3d70a3d70a, 0x3d70a3d70a3d70a4), -134},    // 10^-2
    {detail::Uint128(0xd1b71758e219652b, 0xd3c36113404ea4a9), -141},    // 10^-4
    {detail::Uint128(0xabcc77118461cefc, 0xfdc20d2b36ba7c3d), -154},    // 10^-8
    {detail::Uint128(0xe69594bec44de15b, 0x4c2ebe687989a9b4), -181},    // 10^-16
    {detail::Uint128(0xcfb11ead453994ba, 0x67de18eda5814af2), -234},    // 10^-32
    {detail::Uint128(0xa87fea27a539e9a5, 0x3f2398d747b36224), -340},    // 10^-64
    {detail::Uint128(0xddd0467c64bce4a0, 0xac7cb3f6d05ddbdf), -553},    // 10^-128
    {detail::Uint128(0xc0314325637a1939, 0xfa911155fefb5309), -978},    // 10^-256
    {detail::Uint128(0x9049ee32db23d21c, 0x7132d332e3f204d5), -1828},   // 10^-512
    {detail::Uint128(0xa2a682a5da57c0bd, 0x87a601586bd3f699), -3529},   // 10^-1024
    {detail::Uint128(0xceae534f34362de4, 0x492512d4f2ead2cc), -6931},   // 10^-2048
    {detail::Uint128(0xa6dd04c8d2ce9fde, 0x2de38123a1c3cffc), -13734},  // 10^-4096
};

// floor(e x log10(2)), or one less: the retries below settle it.
int EstimatedDecimalExponent(int binaryExponent) {
  constexpr std::int64_t kLog10Of2Times2To32 = 1'292'913'986;
  return static_cast<int>((binaryExponent * kLog10Of2Times2To32) >> 32);
}

// The top 128 bits of a x b, normalized; short of the exact product by less
// than 2^-126 of it.
WideValue Multiply(WideValue a, WideValue b) {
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
WideValue PowerOfTen(int t) {
  WideValue power{detail::Uint128(1) << 127, -127};
  const WideValue* const table = t >= 0 ? kPowersOfTenUp : kPowersOfTenDown;
  unsigned magnitude = static_cast<unsigned>(t >= 0 ? t : -t);
  assert(magnitude < (1u << kPowerSteps));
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
  const int binaryExponent = u.exponent - leading + 63;
  int t = kRoundedDigits - 1 - EstimatedDecimalExponent(binaryExponent);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const WideValue power = PowerOfTen(t);
    const Uint128 x =
        Uint128::Product(m, power.s.high()) + Uint128(Uint128::Product(m, power.s.low()).high());
    // x x 2^-shift ~ magnitude x 10^t, x at least 2^126.
    const int shift = -(power.e + 64 + u.exponent - leading);
    if (shift < 64 || shift >= 128) return false;
    const std::uint64_t digits = (x >> shift).low();
    if (digits >= kTenToTheRounded) {
      --t;
      continue;
    }
    if (digits < kTenToTheRounded / 10) {
      ++t;
      continue;
    }
    const Uint128 unit = Uint128(1) << shift;
    const Uint128 fraction = x - (Uint128(digits) << shift);
    const Uint128 doubt = Uint128(1) << (shift - kDoubtBits);
    const Uint128 half = unit >> 1;
    const Uint128 fromHalf = fraction > half ? fraction - half : half - fraction;
    if (fraction < doubt || unit - fraction < doubt || fromHalf < doubt) return false;
    const std::uint64_t rounded = digits + (fraction > half ? 1 : 0);
    int exponent = kRoundedDigits - t;
    std::uint64_t shown = rounded;
    if (shown == kTenToTheRounded) {
      shown /= 10;
      ++exponent;
    }
    WriteDigits(shown, out);
    out.exponent = exponent;
    return true;
  }
  return false;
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
