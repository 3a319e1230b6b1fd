#pragma once

// The MPFR oracle of the differential tests and of the cross-target vectors:
// random number texts and values (with the edges of the ranges and exact
// ties), and what reading, writing and the target levels must give for them,
// worked out by MPFR set up like the x87 extended format and like the single
// format. Independent of the core: only long double carries values here.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace oracle {

// std::mt19937_64's output is fixed by the standard; the distributions are
// not, so they are done here to keep a seed meaning the same cases everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Bits() { return engine_(); }
  // Uniform in [lo, hi]; the modulo bias is far too small to matter here.
  long Range(long lo, long hi) {
    return lo + static_cast<long>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return static_cast<double>(engine_() >> 11) * 0x1p-53 < p; }
  std::string Digits(long count) {
    std::string digits;
    for (long i = 0; i < count; ++i) digits += static_cast<char>('0' + Range(0, 9));
    return digits;
  }

 private:
  std::mt19937_64 engine_;
};

// A field text; mpfrText is the same number in MPFR's syntax when the text
// is grammatical.
struct NumberText {
  std::string text;
  bool grammatical = false;
  std::string mpfrText;
  std::size_t digitCount = 0;
};

struct Reading {
  bool refused = true;
  long double value = 0;
};

struct ExpectedLevels {
  bool overflow = true;
  float level[3] = {};  // COP, OP, XOP
};

// What CalculateTargets must do with the fields A, B and C: `outcome` is
// "COP = ...|OP = ...|XOP = ...", "ConversionError '<field>'" or
// "OverflowError"; `computed` says the levels were worked out (no field
// empty or unreadable), with the readings they came from.
struct ExpectedTargets {
  std::string outcome;
  bool computed = false;
  Reading a, b, c;
  ExpectedLevels levels;
};

// The same bits of the ten bytes an x87 value has.
bool SameExtended(long double x, long double y);
bool SameSingle(float x, float y);
long double MakeExtended(bool negative, unsigned exponentField, std::uint64_t significand);
float RandomFiniteFloat(Random& rng);
std::string Describe(long double value);
std::string Describe(float value);
std::u16string Widen(std::string_view text);
std::string Narrow(std::u16string_view text);

// A random text: grammatical numbers anywhere from below the denormals to
// beyond the largest value, near the range's boundaries and exact halfway
// points, odd corners of the grammar and refused texts; with allowLong, now
// and then thousands of digits.
NumberText RandomNumberText(Random& rng, char separator, bool allowLong);
// A value to write: any encoding, near the fixed/scientific switch,
// denormals, and values nearest to decimals whose rounding is delicate.
long double RandomExtendedToWrite(Random& rng);
// A, B and C for one calculation: one time in twenty, operands putting a
// level at the single range's edge or an intermediate beyond the extended
// range; otherwise three fields as typed (mostly prices, sometimes any
// number, rarely empty).
void RandomOperands(Random& rng, char separator, NumberText operands[3]);

Reading ExpectedReading(const NumberText& n);
std::string ExpectedGeneralText(long double value, char separator);
ExpectedLevels ComputeExpectedLevels(long double a, long double b, long double c);
std::string CutLabel(const std::string& text);
ExpectedTargets ComputeExpectedTargets(const NumberText& a, const NumberText& b,
                                       const NumberText& c, char separator);

}  // namespace oracle
