// Random cases checked against MPFR. MPFR is set up to behave like the x87
// extended format (64-bit significand, gradual underflow down to 2^-16445) and
// like the single format, so every reading, text and level can be worked out
// independently and compared exactly. The seed is fixed; a failure names the
// seed, the case index and the input.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>

#include "core/decimal_text.h"
#include "core/extended_x87.h"
#include "core/target_levels.h"
#include "mpfr_oracle.h"

namespace {

using namespace oracle;

constexpr std::uint64_t kSeed = 0x4b4c'3303'0611ULL;
// Tested only between cases, so the count can overshoot: a case of the targets test can add four
// failures, one for the texts and three for the levels, and end at 13.
constexpr int kMaxFailures = 10;  // enough to see a pattern without flooding the log

// Gives the base seed in decimal. The tests add offsets of up to 4 to it, which this text leaves
// out, so replaying a failure needs the offset from the test's own Random line.
std::string SeedTrace() { return "seed " + std::to_string(kSeed); }

// Agreement covers refusals as well as values: a text must be refused exactly where the oracle
// refuses it. The cases draw from one generator in turn, so case i is reached only by running
// those before it, and adding or reordering a draw changes the cases that follow.
TEST(DifferentialTest, ReadingMatchesMpfr) {
  SCOPED_TRACE(SeedTrace());
  Random rng(kSeed);
  int failures = 0;
  // If the loop stops early at kMaxFailures, this may stay below the ten asked for at the end;
  // that failure then says nothing about the generator.
  int beyondTwelveThousandDigits = 0;
  for (long i = 0; i < 200'000 && failures < kMaxFailures; ++i) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    const NumberText n = RandomNumberText(rng, separator, true);
    if (n.digitCount > 12'000) ++beyondTwelveThousandDigits;
    const Reading expected = ExpectedReading(n);
    // A lambda, so that the description is put together only for a failure and not for each of the
    // 200,000 cases.
    const auto input = [&] {
      return "case " + std::to_string(i) + ", separator '" + separator + "', text '" + n.text + "'";
    };
    try {
      const long double actual = core::ToX87(core::ParseDecimalText(Widen(n.text), separator));
      if (expected.refused) {
        ADD_FAILURE() << input() << ": expected ConversionError, got " << Describe(actual);
        ++failures;
      } else if (!SameExtended(actual, expected.value)) {
        ADD_FAILURE() << input() << ": expected " << Describe(expected.value) << ", got "
                      << Describe(actual);
        ++failures;
      }
    } catch (const core::ConversionError& error) {
      // A rightful refusal must still carry the whole text as it was given, blanks included;
      // naming just the offending part counts as a failure.
      if (!expected.refused) {
        ADD_FAILURE() << input() << ": expected " << Describe(expected.value)
                      << ", got ConversionError";
        ++failures;
      } else if (error.text() != Widen(n.text)) {
        ADD_FAILURE() << input() << ": ConversionError names '" << Narrow(error.text()) << "'";
        ++failures;
      }
    } catch (const std::exception& error) {
      // Caught here so that the failure names its input and the loop goes on to the next case.
      ADD_FAILURE() << input() << ": unexpected exception: " << error.what();
      ++failures;
    }
  }
  // The rare very long texts must really have come up.
  EXPECT_GE(beyondTwelveThousandDigits, 10);
}

TEST(DifferentialTest, GeneralTextMatchesMpfr) {
  SCOPED_TRACE(SeedTrace());
  // A generator of its own keeps these cases the same however many draws the reading test makes.
  Random rng(kSeed + 1);
  int failures = 0;
  for (long i = 0; i < 500'000 && failures < kMaxFailures; ++i) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    // Half extended values, half single values as the levels arrive.
    const long double value = i % 2 == 0 ? RandomExtendedToWrite(rng) : RandomFiniteFloat(rng);
    const std::string expected = ExpectedGeneralText(value, separator);
    const std::u16string actual = core::FormatGeneralText(core::FromX87(value), separator);
    if (actual != Widen(expected)) {
      ADD_FAILURE() << "case " << i << ", separator '" << separator << "', value "
                    << Describe(value) << ": expected '" << expected << "', got '" << Narrow(actual)
                    << "'";
      ++failures;
    }
  }
}

// The big-integer way to the digits is taken only when the 128-bit
// approximation is in doubt, which random values almost never are: here it
// is taken for every value and must agree with the way checked above.
TEST(DifferentialTest, BigIntegerDigitsMatchTheCheckedOnes) {
  SCOPED_TRACE(SeedTrace());
  Random rng(kSeed + 4);
  int failures = 0;
  for (long i = 0; i < 100'000 && failures < kMaxFailures; ++i) {
    const long double value = i % 2 == 0 ? RandomExtendedToWrite(rng) : RandomFiniteFloat(rng);
    const core::Extended x = core::FromX87(value);
    const core::detail::DecimalForm checked = core::detail::ToDecimalForm(x);
    const core::detail::DecimalForm slow =
        core::detail::ToDecimalForm(x, core::detail::DigitsWay::kBigIntegers);
    // Digits, exponent and sign must all agree. In the message, digits 125 with exponent 1 appear
    // as 0.125E1, which is 1.25. The sign is not printed, so two forms that look alike there
    // differ in their sign.
    if (slow.digits != checked.digits || slow.exponent != checked.exponent ||
        slow.negative != checked.negative) {
      ADD_FAILURE() << "case " << i << ", value " << Describe(value) << ": 0." << checked.digits
                    << "E" << checked.exponent << " the checked way, 0." << slow.digits << "E"
                    << slow.exponent << " through big integers";
      ++failures;
    }
  }
}

// Each case is checked at two depths: first the texts that CalculateTargets makes from texts, then
// the single values that ComputeLevels makes from numbers. A case that fails only the first points
// to the reading, the writing or the way they are joined, not to the arithmetic.
TEST(DifferentialTest, TargetsMatchMpfr) {
  SCOPED_TRACE(SeedTrace());
  Random rng(kSeed + 2);
  int failures = 0;
  for (long i = 0; i < 215'000 && failures < kMaxFailures; ++i) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    NumberText operands[3];  // A, B, C
    RandomOperands(rng, separator, operands);
    // Copying the whole text makes A and B equal for certain, which separate draws would rarely
    // do. At 0.05 this gives about 10,750 of the 215,000 cases.
    if (rng.Chance(0.05)) operands[0] = operands[1];  // no swing at all
    const NumberText& a = operands[0];
    const NumberText& b = operands[1];
    const NumberText& c = operands[2];
    const auto input = [&] {
      return "case " + std::to_string(i) + ", separator '" + separator + "', A '" + a.text +
             "', B '" + b.text + "', C '" + c.text + "'";
    };

    const ExpectedTargets want = ComputeExpectedTargets(a, b, c, separator);
    const std::string& expected = want.outcome;
    const ExpectedLevels& levels = want.levels;

    // Folds whatever happens into one string in the form of want.outcome, so that a single
    // comparison covers results and errors alike. Levels of 1,5 and 2 and 3 become "1,5|2|3", in
    // the order COP, OP, XOP.
    std::string actual;
    try {
      const core::TargetTexts texts =
          core::CalculateTargets(Widen(a.text), Widen(b.text), Widen(c.text), separator);
      actual = Narrow(texts.cop) + '|' + Narrow(texts.op) + '|' + Narrow(texts.xop);
    } catch (const core::ConversionError& error) {
      // The refused text is part of the outcome, so when several operands are unreadable it also
      // matters which one is reported.
      actual = "ConversionError '" + Narrow(error.text()) + "'";
    } catch (const core::OverflowError&) {
      actual = "OverflowError";
    } catch (const std::exception& error) {
      actual = std::string("exception: ") + error.what();
    }
    if (actual != expected) {
      ADD_FAILURE() << input() << ": expected " << expected << ", got " << actual;
      ++failures;
    }

    // The expected operand values and levels are used only where the oracle got as far as
    // computing them; other cases end with the comparison of outcomes.
    if (!want.computed) continue;
    try {
      // The operands are the oracle's own readings, so a mistake in ParseDecimalText cannot show
      // up here as a wrong level.
      const core::Levels got = core::ComputeLevels(
          core::FromX87(want.a.value), core::FromX87(want.b.value), core::FromX87(want.c.value));
      const float gotLevel[3] = {got.cop, got.op, got.xop};
      // Getting here without an exception is itself the failure when an overflow is expected, and
      // the loop below is then skipped, as there are no levels to compare.
      if (levels.overflow) {
        ADD_FAILURE() << input() << ": ComputeLevels gave no OverflowError";
        ++failures;
      }
      for (int k = 0; k < 3 && !levels.overflow; ++k) {
        if (!SameSingle(gotLevel[k], levels.level[k])) {
          ADD_FAILURE() << input() << ": level " << k << " (COP, OP, XOP) of ComputeLevels is "
                        << Describe(gotLevel[k]) << ", expected " << Describe(levels.level[k]);
          ++failures;
        }
      }
    } catch (const core::OverflowError&) {
      if (!levels.overflow) {
        ADD_FAILURE() << input() << ": ComputeLevels gave OverflowError";
        ++failures;
      }
    }
  }
}

// The general text keeps up to 15 significant digits, and nine are enough to tell any two single
// values apart, so each must come back as itself. The single nearest 0.208 is written
// 0,208000004291534 and rounds back to the same single.
TEST(DifferentialTest, SingleValuesSurviveTheirText) {
  SCOPED_TRACE(SeedTrace());
  Random rng(kSeed + 3);
  int failures = 0;
  for (long i = 0; i < 300'000 && failures < kMaxFailures; ++i) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    const float value = RandomFiniteFloat(rng);
    const std::u16string text = core::FormatGeneralText(value, separator);
    float back = std::numeric_limits<float>::quiet_NaN();
    try {
      // The text is read as an extended value first, and the cast then rounds it to the nearest
      // single, which removes the small error left by cutting the text at 15 digits.
      back = static_cast<float>(core::ParseDecimalText(text, separator));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "case " << i << ", separator '" << separator << "', value "
                    << Describe(value) << ": '" << Narrow(text) << "' not read: " << error.what();
      ++failures;
      continue;
    }
    // == rather than the bits: a zero may come back without its sign.
    if (!(back == value)) {
      ADD_FAILURE() << "case " << i << ", separator '" << separator << "', value "
                    << Describe(value) << ": '" << Narrow(text) << "' reads back as "
                    << Describe(back);
      ++failures;
    }
  }
}

}  // namespace
