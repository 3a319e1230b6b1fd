#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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

// An Extended by its encoding, as the x87 stores it: sign and biased
// exponent in 16 bits, then the significand with its integer bit. Expected
// values that no double holds are written this way.
constexpr Extended X(std::uint16_t signExponent, std::uint64_t significand) {
  return Extended::FromBits((signExponent & 0x8000u) != 0,
                            static_cast<std::uint16_t>(signExponent & 0x7FFFu), significand);
}

std::string Describe(Extended x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "X(0x%04x, 0x%016llx)",
                (x.negative() ? 0x8000u : 0u) | x.biasedExponent(),
                static_cast<unsigned long long>(x.significand()));
  return buffer;
}

// Same value and same sign of zero: the same encoding.
::testing::AssertionResult SameExtended(Extended expected, Extended actual) {
  if (expected.SameBits(actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << Describe(expected) << ", got " << Describe(actual);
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
      {u",5", u',', 0.5},
      {u" 5 ", u',', 5},
      {u"   12,5    ", u',', 12.5},
      {u"+5", u',', 5},
      {u"-5", u',', -5},
      {u"-0", u',', -0.0},
      {u"-,", u',', -0.0},
      {u"5e2", u',', 500},
      {u"5E", u',', 5},
      {u"5E+", u',', 5},
      {u"5e-2", u',', X(0x3ffa, 0xcccccccccccccccd)},
      {u"1,5E-0000000000002", u',', X(0x3ff8, 0xf5c28f5c28f5c28f)},
      {u"1E500", u',', X(0x467b, 0xf9b2ff649b8695d7)},
      {u"1E-499", u',', X(0x3985, 0xa40990a804d2811f)},
      {u"0,184", u',', X(0x3ffc, 0xbc6a7ef9db22d0e5)},
      {u"000000000000000000000000000001", u',', 1},
      {u"1.5", u'.', 1.5},
      {u".", u'.', 0},
      {u"-.25e1", u'.', -2.5},
      // The largest finite value, written to 21 digits, and the smallest denormal.
      {u"1,18973149535723176502E4932", u',', X(0x7ffe, 0xffffffffffffffff)},
      {u"3,6451995318824746025E-4951", u',', X(0x0000, 0x0000000000000001)},
      // Below half the smallest denormal the value quietly becomes zero.
      {u"1E-4952", u',', 0},
      {u"-1E-4999", u',', -0.0},
      {u"0,0E4999", u',', 0},
      // 18446744073709551615 = 2^64 - 1 needs all 64 significand bits.
      {u"18446744073709551615", u',', X(0x403e, 0xffffffffffffffff)},
      // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2 after the first
      // rounding step and must round to even.
      {u"18446744073709551617", u',', X(0x403f, 0x8000000000000000)},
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
  EXPECT_EQ(ParseDecimalText(u"2,5", u','), Extended(2.5));
  EXPECT_THROW(ParseDecimalText(u"2.5", u','), ConversionError);
  EXPECT_EQ(ParseDecimalText(u"2.5", u'.'), Extended(2.5));
  EXPECT_THROW(ParseDecimalText(u"2,5", u'.'), ConversionError);
}

TEST(ParseDecimalText, ReadsAMegabyteOfDigits) {
  // Digits beyond the significant ones still decide the rounding, through
  // whether any of them is nonzero.
  std::u16string digits = std::u16string(1'000'000, u'0') + u"1,5";
  EXPECT_EQ(ParseDecimalText(digits, u','), Extended(1.5));
  std::u16string fraction = u"," + std::u16string(1'000'000, u'3');
  EXPECT_EQ(ParseDecimalText(fraction, u','), X(0x3ffd, 0xaaaaaaaaaaaaaaab));  // 1/3
  // 1 + 2^-64 is halfway between 1 and the next value; a 1 far behind breaks the tie upwards.
  std::u16string halfway = u"1,0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_EQ(ParseDecimalText(halfway, u','), Extended(1.0));
  halfway += std::u16string(100'000, u'0') + u"1";
  EXPECT_EQ(ParseDecimalText(halfway, u','), X(0x3fff, 0x8000000000000001));  // 1 + 2^-63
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

// The box isolates the quoted text by these places, so they must hold for
// any text, an empty one and one holding quotes too.
TEST(ConversionError, SaysWhereItQuotesTheText) {
  for (const std::u16string_view text : {u"", u"12a", u"'1'", u"\u202E1,5abc"}) {
    const std::u16string message = ConversionError(text).message();
    EXPECT_EQ(message.substr(ConversionError::quotedStart(), text.size()), text);
    EXPECT_EQ(message.substr(0, ConversionError::quotedStart()), u"'");
  }
}

struct FormatCase {
  Extended value;
  std::u16string_view comma;
  std::u16string_view point;
};

TEST(FormatGeneralText, WritesTheShortestGeneralText) {
  const FormatCase cases[] = {
      {0, u"0", u"0"},
      {-0.0, u"0", u"0"},
      {4, u"4", u"4"},
      {-0.5, u"-0,5", u"-0.5"},
      {100, u"100", u"100"},
      {X(0x3ff5, 0x83126e978d4fdf3b), u"0,001", u"0.001"},
      {X(0x3ff1, 0xd1b71758e219652c), u"0,0001", u"0.0001"},
      {X(0x3fee, 0xcf07e57c9c07ddf0), u"1,234E-5", u"1.234E-5"},
      {X(0x3ff1, 0x819a9f5316fe4947), u"6,18E-5", u"6.18E-5"},
      {123456789012345.0, u"123456789012345", u"123456789012345"},
      {999999999999999.0, u"999999999999999", u"999999999999999"},
      // The 16th digit, 6, rounds the 15th up.
      {1234567890123456.0, u"1,23456789012346E15", u"1.23456789012346E15"},
      {1e15, u"1E15", u"1E15"},
      {1.5e16, u"1,5E16", u"1.5E16"},
      // The rounding carries through every digit.
      {X(0x402d, 0xb5e620f47ffffae1), u"100000000000000", u"100000000000000"},
      {X(0xbfe1, 0x89705f4136b4a1b9), u"-1E-9", u"-1E-9"},
      {static_cast<float>(0.208), u"0,208000004291534", u"0.208000004291534"},
      {X(0x7ffe, 0xffffffffffffffff), u"1,18973149535723E4932", u"1.18973149535723E4932"},
      {X(0x0000, 0x0000000000000001), u"3,64519953188247E-4951", u"3.64519953188247E-4951"},
      {0x1p-149, u"1,40129846432482E-45", u"1.40129846432482E-45"},
      // Decided on the 16th of 18 digits: 0.12345678901234549999... is 0.123456789012345500
      // at 18 digits, so its 16th digit is 5 and the 15th rounds up.
      {X(0x3ffb, 0xfcd6e9ba37b291c1), u"0,123456789012346", u"0.123456789012346"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.value));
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
