#include "core/target_levels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::CalculateTargets;
using core::ConversionError;
using core::CutDecimals;
using core::OverflowError;
using core::TargetTexts;

// Narrows text for test messages, since a narrow stream can't print UTF-16. Units from 0x80 up
// become '?', so two different texts can look alike here; comparisons must use the original text.
std::string Ascii(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The views point at string literals, which outlive the tables. Rows are filled by position, so
// the order of the members matters.
struct LevelsCase {
  std::u16string_view a, b, c;
  char16_t separator;
  std::u16string_view cop, op, xop;
};

// Each case's three texts, traced by what tells the cases apart.
template <std::size_t N>
void ExpectLevels(const LevelsCase (&cases)[N]) {
  for (const LevelsCase& c : cases) {
    SCOPED_TRACE(Ascii(c.a) + " | " + Ascii(c.b) + " | " + Ascii(c.c) + " | " +
                 Ascii(std::u16string_view(&c.separator, 1)));
    const TargetTexts texts = CalculateTargets(c.a, c.b, c.c, c.separator);
    EXPECT_EQ(texts.cop, c.cop);
    EXPECT_EQ(texts.op, c.op);
    EXPECT_EQ(texts.xop, c.xop);
  }
}

TEST(CalculateTargets, GivesTheCutLevelTexts) {
  const LevelsCase cases[] = {
      {u"0,05", u"0,184", u"0,074", u',', u"COP = 0,156", u"OP = 0,208", u"XOP = 0,290"},
      // The float nearest 0.618 lies just below it and the cut does not round.
      {u"0", u"1", u"0", u',', u"COP = 0,617", u"OP = 1", u"XOP = 1,618"},
      {u"1", u"2", u"3", u',', u"COP = 3,618", u"OP = 4", u"XOP = 4,618"},
      // OP is 0.400000005960464..., so its text keeps the zeros.
      {u"0,1", u"0,2", u"0,3", u',', u"COP = 0,361", u"OP = 0,400", u"XOP = 0,461"},
      {u"2", u"1", u"0", u',', u"COP = -0,617", u"OP = -1", u"XOP = -1,618"},
      {u",", u"1", u"0", u',', u"COP = 0,617", u"OP = 1", u"XOP = 1,618"},
      {u" 5 ", u"6", u"7", u',', u"COP = 7,618", u"OP = 8", u"XOP = 8,618"},
      // Float denormals, and a level that rounds to zero.
      {u"0", u"1E-45", u"0", u',', u"COP = 0", u"OP = 1,401E-45", u"XOP = 1,401E-45"},
      {u"0", u"1E-46", u"0", u',', u"COP = 0", u"OP = 0", u"XOP = 0"},
      // The float range ends at 2^128 - 2^103; the extended value just below it
      // still rounds to FLT_MAX.
      {u"0", u"0", u"340282356779733661619092651384433016832", u',', u"COP = 3,402E38",
       u"OP = 3,402E38", u"XOP = 3,402E38"},
      // With '.' the cut finds no comma and the whole text shows.
      {u"0.05", u"0.184", u"0.074", u'.', u"COP = 0.156811997294426", u"OP = 0.208000004291534",
       u"XOP = 0.29081654548645"},
      {u"2", u"1", u"0", u'.', u"COP = -0.617999970912933", u"OP = -1", u"XOP = -1.6180340051651"},
  };
  ExpectLevels(cases);
}

// Cutting "6,17999976384453E-5" after three decimals must not turn it into 6,179.
TEST(CalculateTargets, ScientificLevelsKeepTheirExponent) {
  const LevelsCase cases[] = {
      {u"1", u"1,0001", u"0", u',', u"COP = 6,179E-5", u"OP = 9,999E-5", u"XOP = 0,000"},
      {u"0", u"10000000000000000", u"0", u',', u"COP = 6,179E15", u"OP = 1,000E16",
       u"XOP = 1,618E16"},
      {u"1", u"1.0001", u"0", u'.', u"COP = 6.17999976384453E-5", u"OP = 9.99999974737875E-5",
       u"XOP = 0.000161803400260396"},
  };
  ExpectLevels(cases);
}

TEST(CalculateTargets, EmptyFieldGivesBarePrefixesWithoutReading) {
  // An empty field wins over an unreadable one, whichever the order.
  const std::u16string_view fields[][3] = {
      {u"", u"1", u"2"}, {u"1", u"", u"2"}, {u"1", u"2", u""}, {u"x", u"", u"y"}, {u"", u"", u""}};
  // Nothing here catches a ConversionError, so the row with "x" and "y" would fail if a field were
  // read before the check for empty ones. One empty field blanks all three levels.
  for (const auto& f : fields) {
    SCOPED_TRACE(Ascii(f[0]) + " | " + Ascii(f[1]) + " | " + Ascii(f[2]));
    const TargetTexts texts = CalculateTargets(f[0], f[1], f[2], u',');
    EXPECT_EQ(texts.cop, u"COP = ");
    EXPECT_EQ(texts.op, u"OP = ");
    EXPECT_EQ(texts.xop, u"XOP = ");
  }
}

// The first three rows make B, then A, then C the first bad field. The message quotes the field as
// typed, even a lone space.
TEST(CalculateTargets, ReportsTheFirstUnreadableFieldInTheOrderBAC) {
  const struct {
    std::u16string_view a, b, c;
    const char* message;
  } cases[] = {
      {u"a1", u"b1", u"c1", "'b1' is not a valid floating point value"},
      {u"a1", u"1", u"c1", "'a1' is not a valid floating point value"},
      {u"1", u"1", u"c1", "'c1' is not a valid floating point value"},
      {u" ", u"1", u"1", "' ' is not a valid floating point value"},
      {u"0", u"12a", u"0", "'12a' is not a valid floating point value"},
      {u"1,5", u"1.5", u"0", "'1.5' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    // The failure is recorded only if the call returns. An exception of another type isn't caught
    // here and fails the test too.
    try {
      CalculateTargets(c.a, c.b, c.c, u',');
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ConversionError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// 2^128 - 2^103 lies halfway between FLT_MAX and 2^128, and the tie rounds to even, out of range.
// With B at 2,2E38, OP still fits but XOP is about 3.56E38, and that one level is enough to refuse
// the whole calculation.
TEST(CalculateTargets, OverflowsBeyondTheSingleAndExtendedRanges) {
  const struct {
    std::u16string_view a, b, c;
  } cases[] = {
      {u"0", u"1E39", u"0"},
      {u"0", u"0", u"340282356779733661637539395458142568448"},  // 2^128 - 2^103
      {u"0", u"0", u"-340282356779733661637539395458142568448"},
      {u"0", u"2,2E38", u"0"},         // only XOP is beyond the range
      {u"-1E4932", u"1E4932", u"0"},   // B - A beyond the extended range
      {u"0", u"1E4932", u"0"},         // B x 1.618 beyond it
      {u"0", u"0,7E4932", u"1E4931"},  // + C beyond it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Ascii(c.a) + " | " + Ascii(c.b) + " | " + Ascii(c.c));
    try {
      CalculateTargets(c.a, c.b, c.c, u',');
      ADD_FAILURE() << "no error";
    } catch (const OverflowError& error) {
      EXPECT_STREQ(error.what(), "Floating point overflow");
    }
  }
}

TEST(CalculateTargets, SameInputsGiveSameTexts) {
  const TargetTexts first = CalculateTargets(u"0,05", u"0,184", u"0,074", u',');
  const TargetTexts second = CalculateTargets(u"0,05", u"0,184", u"0,074", u',');
  EXPECT_EQ(first.cop, second.cop);
  EXPECT_EQ(first.op, second.op);
  EXPECT_EQ(first.xop, second.xop);
}

// In "1,2,3,4,5" with n = 3, the 2 takes one of the three and the next comma takes two, which
// leaves "1,2,". Short fractions aren't padded, and n = 0 keeps the comma itself. The exponent is
// lost here, so CalculateTargets has to preserve it separately.
TEST(CutDecimals, KeepsNCharactersAfterTheFirstComma) {
  const struct {
    std::u16string_view text;
    int n;
    std::u16string_view expected;
  } cases[] = {
      {u"0,156811997294426", 3, u"0,156"},
      {u"4", 3, u"4"},
      {u"0,4", 3, u"0,4"},
      {u"0,40", 3, u"0,40"},
      {u"-0,617999970912933", 3, u"-0,617"},
      // A later comma counts twice: once as a comma, once as a kept character.
      {u"1,2,3,4,5", 3, u"1,2,"},
      {u"0.156811997294426", 3, u"0.156811997294426"},
      {u"6,17999976384453E-5", 3, u"6,179"},
      {u",", 3, u","},
      {u"", 3, u""},
      {u"12,3456", 0, u"12,"},
      {u"12,3456", 1, u"12,3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutDecimals(c.text, c.n), c.expected) << Ascii(c.text) << " n=" << c.n;
  }
}

}  // namespace
