// Writing decimal text: the 18 correctly rounded digits of an extended
// value (exactly in 128 bits, else fast in 128-bit approximations with a
// proven error, else through big integers), cut to 15 and laid out.
#include <algorithm>
#include <bit>
#include <cassert>
#include <compare>
#include <cstdint>
#include <string>

#include "big_integer.h"
#include "core/decimal_text.h"
#include "power_of_ten_table.h"
#include "powers.h"
#include "rounding.h"
#include "uint128.h"

namespace core {
namespace {

// The decimal form keeps 15 digits and decides their rounding on the 16th of
// 18 correctly rounded ones.
constexpr int kShownDigits = 15;
constexpr int kRoundedDigits = 18;

// Exponents of the decimal form beyond these take the scientific layout.
constexpr int kMaxFixedExponent = 15;
constexpr int kMinFixedExponent = -3;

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

}  // namespace

namespace detail {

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
