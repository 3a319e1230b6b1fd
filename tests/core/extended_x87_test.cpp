// Every operation of core::Extended against the x87 itself: the same random
// operands go through the core's integer arithmetic and through the FPU's
// long double (64-bit precision control, round to nearest, as Linux starts a
// program), and the results must agree bit for bit. The operands cover the
// whole range: denormals, the overflow edges, near-cancelling sums, exact ties.
// The seed is fixed and printed; a failure names the seed, case and operands.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/extended.h"
#include "core/extended_x87.h"

#ifndef KL_HAS_X87_LONG_DOUBLE
#error "this test compares with the x87 and needs long double to be its format"
#endif

namespace {

using core::Extended;
using core::FromX87;
using core::ToX87;

constexpr std::uint64_t kSeed = 0x6b6c'0015'8087ULL;
constexpr long kCases = 1'000'000;
constexpr int kMaxFailures = 10;
constexpr int kMaxField = 0x7FFE;  // the largest finite biased exponent
constexpr int kBias = Extended::kExponentBias;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Bits() { return engine_(); }
  int Range(int lo, int hi) {
    return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return Range(0, 99) < percent; }

 private:
  std::mt19937_64 engine_;
};

std::string Show(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%c%04x:%016" PRIx64, x.negative() ? '-' : '+',
                x.biasedExponent(), x.significand());
  return buffer;
}

// A significand with few bits set or all set now and then, so products and
// sums land exactly on ties and on carries.
std::uint64_t RandomSignificand(Random& rng) {
  switch (rng.Range(0, 5)) {
    case 0:
      return rng.Bits() << rng.Range(32, 63);  // few low bits: exact products, ties
    case 1:
      return ~std::uint64_t{0} << rng.Range(0, 8);  // long runs of ones: carries
    case 2:
      return Extended::kIntegerBit | std::uint64_t{1} << rng.Range(0, 62);
    default:
      return rng.Bits();
  }
}

Extended WithField(Random& rng, int field) {
  const bool negative = rng.Chance(50);
  std::uint64_t significand = RandomSignificand(rng);
  if (field == 0) {
    significand = (significand & ~Extended::kIntegerBit) >> rng.Range(0, 63);
  } else {
    significand |= Extended::kIntegerBit;
  }
  return Extended::FromBits(negative, static_cast<std::uint16_t>(field), significand);
}

// Anywhere, with the ends of the range favoured.
int RandomField(Random& rng) {
  switch (rng.Range(0, 4)) {
    case 0:
      return rng.Range(0, 80);
    case 1:
      return rng.Range(kMaxField - 80, kMaxField);
    case 2:
      return rng.Range(kBias - 80, kBias + 80);
    default:
      return rng.Range(0, kMaxField);
  }
}

Extended RandomFinite(Random& rng) { return WithField(rng, RandomField(rng)); }

// A second operand whose exponent is close to the first's, or whose
// exponent puts a product near the top or bottom of the range.
Extended Partner(Random& rng, Extended first, bool forProduct) {
  const int field = first.biasedExponent();
  if (rng.Chance(30)) return RandomFinite(rng);
  if (rng.Chance(5)) return Extended::FromBits(rng.Chance(50), 0, 0);
  if (rng.Chance(2)) return Extended::Infinity(rng.Chance(50));
  int partner = 0;
  if (forProduct) {
    // field + partner - bias lands near 0 (denormal results) or near the top.
    const int aim = rng.Chance(50) ? rng.Range(-70, 5) : rng.Range(kMaxField - 5, kMaxField + 3);
    partner = aim - field + kBias;
  } else {
    partner = field + rng.Range(-70, 70);
  }
  if (partner < 0 || partner > kMaxField) return RandomFinite(rng);
  Extended second = WithField(rng, partner);
  if (!forProduct && first.IsFinite() && rng.Chance(20)) {
    // Same exponent, nearby significand, opposite sign: heavy cancellation.
    const std::uint64_t nearby = first.significand() + static_cast<std::uint64_t>(rng.Range(-3, 3));
    second = Extended::FromBits(
        !first.negative(), first.biasedExponent(),
        field == 0 ? nearby & ~Extended::kIntegerBit : nearby | Extended::kIntegerBit);
  }
  return second;
}

// Runs `check` on kCases cases and stops early after a few failures.
template <typename Check>
void ForEachCase(std::uint64_t seed, Check check) {
  std::printf("seed %" PRIu64 ", %ld cases\n", seed, kCases);
  Random rng(seed);
  int failures = 0;
  for (long i = 0; i < kCases && failures < kMaxFailures; ++i) {
    std::string failure = check(rng);
    if (!failure.empty()) {
      ADD_FAILURE() << "seed " << seed << ", case " << i << ": " << failure;
      ++failures;
    }
  }
}

template <typename CoreOp, typename HardwareOp>
void CompareBinary(std::uint64_t seed, bool forProduct, const char* name, CoreOp coreOp,
                   HardwareOp hardwareOp) {
  ForEachCase(seed, [&](Random& rng) -> std::string {
    const Extended a = rng.Chance(3) ? Extended::Infinity(rng.Chance(50)) : RandomFinite(rng);
    const Extended b = Partner(rng, a, forProduct);
    const Extended expected = FromX87(hardwareOp(ToX87(a), ToX87(b)));
    const Extended actual = coreOp(a, b);
    if (actual.SameBits(expected)) return {};
    return Show(a) + " " + name + " " + Show(b) + ": x87 " + Show(expected) + ", core " +
           Show(actual);
  });
}

TEST(ExtendedAgainstX87, Subtraction) {
  CompareBinary(
      kSeed, false, "-", [](Extended a, Extended b) { return a - b; },
      [](long double a, long double b) { return a - b; });
}

TEST(ExtendedAgainstX87, Addition) {
  CompareBinary(
      kSeed + 1, false, "+", [](Extended a, Extended b) { return a + b; },
      [](long double a, long double b) { return a + b; });
}

TEST(ExtendedAgainstX87, Multiplication) {
  CompareBinary(
      kSeed + 2, true, "x", [](Extended a, Extended b) { return a * b; },
      [](long double a, long double b) { return a * b; });
}

TEST(ExtendedAgainstX87, WideningADouble) {
  ForEachCase(kSeed + 3, [](Random& rng) -> std::string {
    std::uint64_t bits = rng.Bits();
    if (rng.Chance(10)) bits &= 0x800F'FFFF'FFFF'FFFFULL;  // denormals and zeros
    if (rng.Chance(5)) bits = (bits & 0x8000'0000'0000'0000ULL) | 0x7FF0'0000'0000'0000ULL;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (value != value) return {};  // NaNs are outside the contract
    const Extended expected = FromX87(static_cast<long double>(value));
    const Extended actual(value);
    if (actual.SameBits(expected)) return {};
    return "double bits " + std::to_string(bits) + ": x87 " + Show(expected) + ", core " +
           Show(actual);
  });
}

TEST(ExtendedAgainstX87, IntegersExactly) {
  ForEachCase(kSeed + 4, [](Random& rng) -> std::string {
    const std::uint64_t magnitude = rng.Bits() >> rng.Range(0, 63);
    const bool negative = rng.Chance(50);
    const long double hardware = static_cast<long double>(magnitude);
    const Extended expected = FromX87(negative ? -hardware : hardware);
    const Extended actual = Extended::FromInteger(magnitude, negative);
    if (actual.SameBits(expected)) return {};
    return std::string(negative ? "-" : "") + std::to_string(magnitude) + ": x87 " +
           Show(expected) + ", core " + Show(actual);
  });
}

// Narrowing, around the single range's denormals and overflow edge too.
TEST(ExtendedAgainstX87, NarrowingToFloatAndDouble) {
  ForEachCase(kSeed + 5, [](Random& rng) -> std::string {
    int field = RandomField(rng);
    if (rng.Chance(40)) field = kBias + rng.Range(-152, 130);    // the single range's ends
    if (rng.Chance(20)) field = kBias + rng.Range(-1078, 1026);  // the double range's ends
    const Extended x = rng.Chance(2) ? Extended::Infinity(rng.Chance(50)) : WithField(rng, field);
    const float expectedFloat = static_cast<float>(ToX87(x));
    const double expectedDouble = static_cast<double>(ToX87(x));
    const float actualFloat = x.ToFloat();
    const double actualDouble = x.ToDouble();
    if (std::memcmp(&expectedFloat, &actualFloat, sizeof actualFloat) != 0) {
      return Show(x) + " to float: x87 " + std::to_string(expectedFloat) + ", core " +
             std::to_string(actualFloat);
    }
    if (std::memcmp(&expectedDouble, &actualDouble, sizeof actualDouble) != 0) {
      return Show(x) + " to double: x87 " + std::to_string(expectedDouble) + ", core " +
             std::to_string(actualDouble);
    }
    return {};
  });
}

TEST(ExtendedAgainstX87, Comparisons) {
  ForEachCase(kSeed + 6, [](Random& rng) -> std::string {
    const Extended a = RandomFinite(rng);
    const Extended b = rng.Chance(10) ? a : Partner(rng, a, false);
    const long double x = ToX87(a), y = ToX87(b);
    if ((a == b) == (x == y) && (a < b) == (x < y) && (a <= b) == (x <= y) && (a > b) == (x > y)) {
      return {};
    }
    return Show(a) + " against " + Show(b) + ": comparisons differ";
  });
}

// What the core checks on top of the arithmetic.
TEST(ExtendedAgainstX87, ClassifiesLikeTheLibrary) {
  const Extended values[] = {Extended(),
                             -Extended(),
                             Extended(1.5),
                             Extended::Infinity(),
                             Extended::Infinity(true),
                             Extended::DefaultNaN(),
                             Extended::FromBits(false, 0, 1)};
  for (const Extended& x : values) {
    SCOPED_TRACE(Show(x));
    const long double hardware = ToX87(x);
    EXPECT_EQ(x.IsFinite(), std::isfinite(hardware));
    EXPECT_EQ(x.IsNaN(), std::isnan(hardware));
    EXPECT_EQ(x.IsInfinity(), std::isinf(hardware));
    EXPECT_EQ(x.IsZero(), hardware == 0);
    EXPECT_EQ(x.negative(), std::signbit(hardware));
    EXPECT_TRUE(x.Abs().SameBits(FromX87(std::fabs(hardware))));
    EXPECT_TRUE((-x).SameBits(FromX87(-hardware)));
  }
  // The default NaN is the x87's answer to an invalid operation.
  const long double inf = ToX87(Extended::Infinity());
  volatile long double zero = 0;
  EXPECT_TRUE(FromX87(inf - inf).SameBits(Extended::DefaultNaN()));
  EXPECT_TRUE(FromX87(inf * zero).SameBits(Extended::DefaultNaN()));
}

}  // namespace
