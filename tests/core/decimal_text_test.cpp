#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using core::ConversionError;
using core::Extended;
using core::FormatGeneralText;
using core::ParseDecimalText;

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Same value and same sign of zero.
::testing::AssertionResult SameExtended(Extended expected, Extended actual) {
  if (expected == actual && std::signbit(expected) == std::signbit(actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

struct ParseCase {
  std::u16string_view text;
  char16_t separator;
  Extended expected;
};

TEST(ParseDecimalText, ReadsWhatTheGrammarAllows) {
  const ParseCase cases[] = {
      {u",", u',', 0},
      {u"5,", u',', 5},
      {u",5", u',', 0.5L},
      {u" 5 ", u',', 5},
      {u"   12,5    ", u',', 12.5L},
      {u"+5", u',', 5},
      {u"-5", u',', -5},
      {u"-0", u',', -0.0L},
      {u"-,", u',', -0.0L},
      {u"5e2", u',', 500},
      {u"5E", u',', 5},
      {u"5E+", u',', 5},
      {u"5e-2", u',', 0.05L},
      {u"1,5E-0000000000002", u',', 0.015L},
      {u"1E500", u',', 1e500L},
      {u"1E-499", u',', 1e-499L},
      {u"0,184", u',', 0.184L},
      {u"000000000000000000000000000001", u',', 1},
      {u"1.5", u'.', 1.5L},
      {u".", u'.', 0},
      {u"-.25e1", u'.', -2.5L},
      // The largest finite value, written to 21 digits, and the smallest denormal.
      {u"1,18973149535723176502E4932", u',', 0x1.fffffffffffffffep16383L},
      {u"3,6451995318824746025E-4951", u',', 0x1p-16445L},
      // Below half the smallest denormal the value quietly becomes zero.
      {u"1E-4952", u',', 0},
      {u"-1E-4999", u',', -0.0L},
      {u"0,0E4999", u',', 0},
      // 18446744073709551615 = 2^64 - 1 needs all 64 significand bits.
      {u"18446744073709551615", u',', 0x1.fffffffffffffffep63L},
      // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2 after the first
      // rounding step and must round to even.
      {u"18446744073709551617", u',', 0x1p64L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_TRUE(SameExtended(c.expected, ParseDecimalText(c.text, c.separator)));
  }
}

TEST(ParseDecimalText, RefusesWithTheWholeText) {
  const struct {
    std::u16string_view text;
    char16_t separator;
  } cases[] = {
      {u"1E5000", u','},  // the exponent stops at 500 and leaves a '0'
      {u"1E4999", u','},  // beyond the extended range
      {u"-1,2E4932", u','}, {u"5 5", u','}, {u"1,2,3", u','},   {u"-", u','},   {u"+", u','},
      {u"   ", u','},       {u"\t5", u','}, {u"5\t", u','},     {u"", u','},    {u"E5", u','},
      {u"1,5", u'.'},       {u"1.5", u','}, {u"12a", u','},     {u"--5", u','}, {u"0x10", u','},
      {u"inf", u','},       {u"nan", u','}, {u"\u00a05", u','},  // a no-break space is not a blank
      {u"\uff15", u','},  // nor is a full-width digit a digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    try {
      ParseDecimalText(c.text, c.separator);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.text(), c.text);
    }
  }
}

TEST(ParseDecimalText, ReadsWithTheSeparatorItIsGiven) {
  EXPECT_EQ(ParseDecimalText(u"2,5", u','), 2.5L);
  EXPECT_THROW(ParseDecimalText(u"2.5", u','), ConversionError);
  EXPECT_EQ(ParseDecimalText(u"2.5", u'.'), 2.5L);
  EXPECT_THROW(ParseDecimalText(u"2,5", u'.'), ConversionError);
}

TEST(ParseDecimalText, ReadsAMegabyteOfDigits) {
  // Digits beyond the significant ones still decide the rounding, through
  // whether any of them is nonzero.
  std::u16string digits = std::u16string(1'000'000, u'0') + u"1,5";
  EXPECT_EQ(ParseDecimalText(digits, u','), 1.5L);
  std::u16string fraction = u"," + std::u16string(1'000'000, u'3');
  EXPECT_EQ(ParseDecimalText(fraction, u','), 1.0L / 3);
  // 1 + 2^-64 is halfway between 1 and the next value; a 1 far behind breaks the tie upwards.
  std::u16string halfway = u"1,0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_EQ(ParseDecimalText(halfway, u','), 1.0L);
  halfway += std::u16string(100'000, u'0') + u"1";
  EXPECT_EQ(ParseDecimalText(halfway, u','), 1.0L + 0x1p-63L);
}

TEST(ConversionError, NamesTheTextCharacterForCharacter) {
  EXPECT_STREQ(ConversionError(u"12a").what(), "'12a' is not a valid floating point value");
  EXPECT_STREQ(ConversionError(u" 1 2 ").what(), "' 1 2 ' is not a valid floating point value");
  EXPECT_STREQ(ConversionError(u"").what(), "'' is not a valid floating point value");
  EXPECT_STREQ(ConversionError(u"Цена").what(),
               "'\xd0\xa6\xd0\xb5\xd0\xbd\xd0\xb0' is not a valid floating point value");
  EXPECT_STREQ(ConversionError(u"\U0001F4C8").what(),
               "'\xf0\x9f\x93\x88' is not a valid floating point value");
  // An unpaired surrogate cannot be written as UTF-8 and becomes U+FFFD.
  const char16_t lone[] = {u'1', 0xD800, u'2'};
  EXPECT_STREQ(ConversionError(std::u16string_view(lone, 3)).what(),
               "'1\xef\xbf\xbd"
               "2' is not a valid floating point value");
  // The UTF-16 message keeps every unit, the unpaired surrogate and NUL too.
  const char16_t odd[] = {u'1', 0xD800, u'\0', u'<'};
  std::u16string expected = u"'";
  expected.append(odd, 4);
  expected += u"' is not a valid floating point value";
  EXPECT_EQ(ConversionError(std::u16string_view(odd, 4)).message(), expected);
}

struct FormatCase {
  Extended value;
  std::u16string_view comma;
  std::u16string_view point;
};

TEST(FormatGeneralText, WritesTheShortestGeneralText) {
  const FormatCase cases[] = {
      {0, u"0", u"0"},
      {-0.0L, u"0", u"0"},
      {4, u"4", u"4"},
      {-0.5L, u"-0,5", u"-0.5"},
      {100, u"100", u"100"},
      {0.001L, u"0,001", u"0.001"},
      {0.0001L, u"0,0001", u"0.0001"},
      {0.00001234L, u"1,234E-5", u"1.234E-5"},
      {6.18e-5L, u"6,18E-5", u"6.18E-5"},
      {123456789012345, u"123456789012345", u"123456789012345"},
      {999999999999999, u"999999999999999", u"999999999999999"},
      // The 16th digit, 6, rounds the 15th up.
      {1234567890123456, u"1,23456789012346E15", u"1.23456789012346E15"},
      {1e15L, u"1E15", u"1E15"},
      {1.5e16L, u"1,5E16", u"1.5E16"},
      // The rounding carries through every digit.
      {99999999999999.99L, u"100000000000000", u"100000000000000"},
      {-9.999999999999999e-10L, u"-1E-9", u"-1E-9"},
      {static_cast<float>(0.208), u"0,208000004291534", u"0.208000004291534"},
      {0x1.fffffffffffffffep16383L, u"1,18973149535723E4932", u"1.18973149535723E4932"},
      {0x1p-16445L, u"3,64519953188247E-4951", u"3.64519953188247E-4951"},
      {0x1p-149L, u"1,40129846432482E-45", u"1.40129846432482E-45"},
      // Decided on the 16th of 18 digits: 0.12345678901234549999... is 0.123456789012345500
      // at 18 digits, so its 16th digit is 5 and the 15th rounds up.
      {0.1234567890123454999999L, u"0,123456789012346", u"0.123456789012346"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.value));
    EXPECT_EQ(FormatGeneralText(c.value, u','), c.comma);
    EXPECT_EQ(FormatGeneralText(c.value, u'.'), c.point);
  }
}

TEST(FormatGeneralText, NamesValuesItIsNeverGiven) {
  EXPECT_EQ(FormatGeneralText(INFINITY, u','), u"INF");
  EXPECT_EQ(FormatGeneralText(-INFINITY, u','), u"-INF");
  EXPECT_EQ(FormatGeneralText(NAN, u','), u"NAN");
}

}  // namespace
