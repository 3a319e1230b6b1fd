#include "core/numeric_key_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace {

using core::FilterNumericKey;

constexpr std::optional<char16_t> kDropped = std::nullopt;

TEST(FilterNumericKey, DecidesEachTypedCharacter) {
  const struct {
    char16_t key;
    std::u16string_view field;
    char16_t separator;
    std::optional<char16_t> expected;
  } cases[] = {
      {u'0', u"", u',', u'0'},
      {u'9', u"1,5", u',', u'9'},
      {u'5', u"12", u'.', u'5'},
      {u'\b', u"", u',', u'\b'},
      {u'\b', u"1,5", u'.', u'\b'},
      // The comma key types the separator once per field.
      {u',', u"1", u',', u','},
      {u',', u"", u',', u','},
      {u',', u"1,5", u',', kDropped},
      {u',', u",", u',', kDropped},
      {u',', u"1", u'.', u'.'},
      {u',', u"1.5", u'.', kDropped},
      // With '.' as the separator a comma already in the text does not count.
      {u',', u"1,5", u'.', u'.'},
      // The '.' key types the separator as the comma key does.
      {u'.', u"1", u'.', u'.'},
      {u'.', u"1", u',', u','},
      {u'.', u"1,5", u',', kDropped},
      {u'.', u"1.5", u'.', kDropped},
      {u'+', u"", u',', kDropped},
      {u'-', u"", u',', kDropped},
      {u'E', u"1", u',', kDropped},
      {u'e', u"1", u',', kDropped},
      {u' ', u"1", u',', kDropped},
      {u'a', u"", u',', kDropped},
      {u'б', u"", u',', kDropped},
      {u'٣', u"", u',', kDropped},  // an Arabic-Indic digit is not a digit here
      {u'\uff10', u"", u',', kDropped},
      {u'\x03', u"1", u',', kDropped},  // Ctrl+C
      {u'\r', u"1", u',', kDropped},
      {u'\x16', u"1", u',', kDropped},  // Ctrl+V
      {u'\x18', u"1", u',', kDropped},  // Ctrl+X
      {u'\x1b', u"1", u',', kDropped},
      {u'\t', u"1", u',', kDropped},
      {u'\0', u"1", u',', kDropped},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterNumericKey(c.key, c.field, c.separator), c.expected)
        << "key " << static_cast<int>(c.key) << ", separator " << static_cast<char>(c.separator);
  }
}

TEST(FilterNumericKey, TypingLeavesOneSeparator) {
  for (const char16_t separator : {u',', u'.'}) {
    std::u16string field;
    for (const char16_t key : std::u16string_view(u"1,5,2.+-e")) {
      if (const auto accepted = FilterNumericKey(key, field, separator)) field += *accepted;
    }
    EXPECT_EQ(field, std::u16string(u"1") + separator + u"52");
  }
}

TEST(FilterNumericKey, TheCommaKeyTypesTheSeparatorItIsGiven) {
  EXPECT_EQ(FilterNumericKey(u',', u"1", u'.'), u'.');
  EXPECT_EQ(FilterNumericKey(u',', u"1", u','), u',');
}

// A field as the keys edit it: its text and its selection [start, end),
// both the cursor when nothing is selected.
struct Field {
  std::u16string text;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Field&, const Field&) = default;
};

constexpr bool IsSurrogatePair(char16_t high, char16_t low) {
  return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
}

// The field after the keys typed one after another, each through the key
// filter with the field's whole text, as a line edit applies it: a kept
// character replaces the selection, a kept backspace deletes the selection
// or the character before the cursor. The text searched anew for each key.
Field TypeKeyByKey(std::u16string_view keys, Field field, char16_t separator) {
  for (const char16_t key : keys) {
    const std::optional<char16_t> typed = FilterNumericKey(key, field.text, separator);
    if (!typed) continue;
    if (*typed != u'\b') {
      field.text.replace(field.start, field.end - field.start, 1, *typed);
      field.end = ++field.start;
      continue;
    }
    if (field.start == field.end && field.start > 0) {
      --field.start;
      if (field.start > 0 &&
          IsSurrogatePair(field.text[field.start - 1], field.text[field.start])) {
        --field.start;
      }
    }
    field.text.erase(field.start, field.end - field.start);
    field.end = field.start;
  }
  return field;
}

// The field after the edit TypeNumericText gives, if any.
Field TypeAtOnce(std::u16string_view keys, const Field& field, char16_t separator) {
  const std::optional<core::FieldEdit> edit =
      core::TypeNumericText(keys, {field.text, field.start, field.end}, separator);
  if (!edit) return field;
  Field edited = field;
  edited.text.replace(edit->from, edit->to - edit->from, edit->text);
  edited.start = edited.end = edit->from + edit->text.size();
  return edited;
}

constexpr char16_t kArabicSeparator = u'\u066b';

// The field's text and selection written "12[3]4" ("12|34" for a cursor).
Field Marked(std::u16string_view marked) {
  Field field;
  for (const char16_t unit : marked) {
    if (unit == u'[') {
      field.start = field.text.size();
    } else if (unit == u']') {
      field.end = field.text.size();
    } else if (unit == u'|') {
      field.start = field.end = field.text.size();
    } else {
      field.text += unit;
    }
  }
  return field;
}

TEST(TypeNumericText, GivesWhatTheKeysGive) {
  const struct {
    std::u16string_view inserted;
    std::u16string_view field;
    char16_t separator;
    std::u16string_view expected;
  } cases[] = {
      {u"", u"|", u',', u"|"},
      {u"", u"1,[5]", u',', u"1,[5]"},
      {u"0,05", u"|", u',', u"0,05|"},
      {u"0.05", u"|", u',', u"0,05|"},
      {u"0,05", u"|", u'.', u"0.05|"},
      // One separator per field, whether it was there before or came with
      // the text.
      {u"1,5,2", u"|", u',', u"1,52|"},
      {u",,", u"|", u'.', u".|"},
      {u"3.5", u"1,2|", u',', u"1,235|"},
      {u"3.5", u"1,2|", u'.', u"1,23.5|"},  // a comma in the field is no separator here
      {u",5", u"|", kArabicSeparator, u"\u066b5|"},
      {u"1\u066b5", u"|", kArabicSeparator, u"15|"},  // the separator itself is no key
      {u"1\x16\r2\x1b"
       u"3 e-+",
       u"|", u',', u"123|"},
      {u"\u0663\u0664\uff15", u"|", u',', u"|"},
      // A backspace deletes what the key would; the separator it deletes
      // lets a comma type one again.
      {u"a1\b", u"7|", u'.', u"7|"},
      {u"\b\b,7", u"1,5|", u',', u"1,7|"},
      {u"\b,", u"1,|", u',', u"1,|"},
      {u",\b,", u"1|", u',', u"1,|"},
      {u"\b\b\b9", u"12|", u',', u"9|"},
      {u"\b,", u"|,5", u',', u"|,5"},  // the separator behind the cursor still counts
      {u"\b,", u"1|,5", u',', u"|,5"},
      // Typed text replaces the selection, which still counts for the
      // first key; a backspace deletes just the selection.
      {u",", u"[1,5]", u',', u"[1,5]"},
      {u"7,", u"[1,5]", u',', u"7,|"},
      {u"\b,", u"1[,5]", u',', u"1,|"},
      {u"\b\b", u"12[3]4", u',', u"1|4"},
      {u"x", u"12[3]4", u',', u"12[3]4"},
      // A surrogate pair goes with one backspace.
      {u"\b", u"1\U0001F600|", u',', u"1|"},
      {u"\b", u"\U0001F600\U0001F600|", u',', u"\U0001F600|"},
  };
  for (const auto& c : cases) {
    const Field field = Marked(c.field);
    const Field expected = Marked(c.expected);
    EXPECT_TRUE(TypeAtOnce(c.inserted, field, c.separator) == expected)
        << "inserted of length " << c.inserted.size() << ", field of " << field.text.size()
        << ", separator " << static_cast<int>(c.separator);
    EXPECT_TRUE(TypeKeyByKey(c.inserted, field, c.separator) == expected)
        << "the keys, inserted of length " << c.inserted.size();
  }
}

TEST(TypeNumericText, NothingKeptLeavesTheFieldAndItsSelection) {
  EXPECT_EQ(core::TypeNumericText(u"ab-", {u"12,5", 1, 3}, u','), std::nullopt);
  EXPECT_EQ(core::TypeNumericText(u",", {u"12,5", 0, 4}, u','), std::nullopt);
  EXPECT_EQ(core::TypeNumericText(u"\b", {u"12,5", 1, 3}, u','), (core::FieldEdit{1, 3, u""}));
}

TEST(TypeNumericText, AgreesWithTheKeysOnRandomTexts) {
  constexpr std::uint64_t kSeed = 37;
  constexpr int kCases = 200000;
  constexpr std::u16string_view kAlphabet = u"0123456789,.\b\b\b a\u066b\u0431\x16\r\U0001F600";
  constexpr char16_t kSeparators[] = {u',', u'.', kArabicSeparator};
  std::mt19937_64 random(kSeed);
  const auto below = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  const auto text = [&](std::size_t longest) {
    std::u16string made(below(longest + 1), u'0');
    for (char16_t& unit : made) unit = kAlphabet[below(kAlphabet.size())];
    return made;
  };
  for (int i = 0; i < kCases; ++i) {
    const char16_t separator = kSeparators[i % 3];
    Field field{text(8)};
    field.start = below(field.text.size() + 1);
    field.end = below(3) == 0 ? field.start : below(field.text.size() + 1);
    if (field.end < field.start) std::swap(field.start, field.end);
    const std::u16string inserted = text(24);
    ASSERT_TRUE(TypeAtOnce(inserted, field, separator) == TypeKeyByKey(inserted, field, separator))
        << "seed " << kSeed << ", case " << i;
  }
}

}  // namespace
