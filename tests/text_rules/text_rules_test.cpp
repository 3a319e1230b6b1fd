// The rules both editions' error boxes follow, as their headers state them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_rules/bidi_isolation.h"
#include "text_rules/error_message.h"

namespace {

using text_rules::IsolatedPart;
using text_rules::IsolationMarks;

// The units as \uXXXX, so that a failing row shows its controls.
std::string Escaped(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    }
  }
  return out;
}

TEST(WithFullStop, AddsOneAfterACharacterThatSortsAfterTheFullStop) {
  struct Case {
    std::u16string message;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {u"12a", u"12a."},
      {u"Done.", u"Done."},
      {u"a, b,", u"a, b,"},
      {u"", u""},
      {u"ends in a digit 7", u"ends in a digit 7."},
      {u"ends in a slash /", u"ends in a slash /."},
      {u"ends in a hyphen -", u"ends in a hyphen -"},
      {u"Неверное число", u"Неверное число."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_rules::WithFullStop(c.message), c.shown) << Escaped(c.message);
  }
}

TEST(EndsParagraph, TheParagraphSeparatorsOfTheBidirectionalAlgorithm) {
  for (const char16_t unit : {u'\n', u'\r', u'\x1C', u'\x1D', u'\x1E', u'\x85', u'\u2029'}) {
    EXPECT_TRUE(text_rules::EndsParagraph(unit)) << Escaped(std::u16string(1, unit));
  }
  // The unit separator and the line separator end no paragraph.
  for (const char16_t unit : {u'\t', u'\x0B', u'\x0C', u'\x1F', u' ', u'\u2028', u'a'}) {
    EXPECT_FALSE(text_rules::EndsParagraph(unit)) << Escaped(std::u16string(1, unit));
  }
}

TEST(MarksToIsolate, OneIsolateAroundWhatCanTurnTheMessage) {
  struct Case {
    std::u16string text;
    IsolationMarks marks;
  };
  const std::vector<Case> cases = {
      {u"1,5abc", {u"", u""}},
      {u"", {u"", u""}},
      {u"\u202E1,5abc", {u"\u2068", u"\u2069"}},
      {u"\u20691\u202Eabc", {u"\u2068\u2068", u"\u2069"}},
      {u"\u2067\u05D0", {u"\u2068", u"\u2069\u2069"}},
      // Right-to-left letters alone, Hebrew and Arabic.
      {u"\u05D0\u05D1", {u"\u2068", u"\u2069"}},
      {u"1\u0627", {u"\u2068", u"\u2069"}},
      // A mark alone.
      {u"\u200F1", {u"\u2068", u"\u2069"}},
      // An isolate the text closes itself, and two it leaves open.
      {u"\u2066a\u2069", {u"\u2068", u"\u2069"}},
      {u"\u2066\u2066a", {u"\u2068", u"\u2069\u2069\u2069"}},
      // Two pops that close nothing of the text's own.
      {u"\u2069\u2069\u202D", {u"\u2068\u2068\u2068", u"\u2069"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_rules::MarksToIsolate(c.text), c.marks) << Escaped(c.text);
  }
}

TEST(IsolatedParts, TheQuotedRangeCutAtEveryParagraphEnd) {
  struct Case {
    std::u16string text;
    std::size_t start;
    std::size_t length;
    std::vector<IsolatedPart> parts;
  };
  const std::vector<Case> cases = {
      {u"'\u202B1\n2' x", 1, 4, {{1, 3, {u"\u2068", u"\u2069"}}}},
      {u"'12' x", 1, 2, {}},
      {u"'\u202E1\r\u05D0' x",
       1,
       4,
       {{1, 3, {u"\u2068", u"\u2069"}}, {4, 5, {u"\u2068", u"\u2069"}}}},
      // A range beyond the text is cut at its end.
      {u"'\u202E1", 1, 100, {{1, 3, {u"\u2068", u"\u2069"}}}},
      {u"'\u202E1", 5, 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_rules::IsolatedParts(c.text, c.start, c.length), c.parts) << Escaped(c.text);
  }
}

TEST(DrawnText, EachPartBetweenItsMarks) {
  const std::u16string text = u"'\u202E1' x";
  EXPECT_EQ(text_rules::DrawnText(text, text_rules::IsolatedParts(text, 1, 2)),
            u"'\u2068\u202E1\u2069' x");
  const std::u16string two = u"'\u05D0\n\u202D2' x";
  EXPECT_EQ(text_rules::DrawnText(two, text_rules::IsolatedParts(two, 1, 4)),
            u"'\u2068\u05D0\u2069\n\u2068\u202D2\u2069' x");
  EXPECT_EQ(text_rules::DrawnText(u"'12' x", {}), u"'12' x");
}

}  // namespace
