#include "core/numeric_key_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace {

using core::FilterNumericKey;
using core::FilterNumericText;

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

// The text as the key filter sees it typed one key after another: each
// key against the field's text with what was kept before it.
std::u16string FilterKeyByKey(std::u16string_view inserted, std::u16string_view fieldText,
                              char16_t separator) {
  std::u16string text(fieldText);
  std::u16string kept;
  for (const char16_t key : inserted) {
    if (const auto typed = FilterNumericKey(key, text, separator)) {
      text += *typed;
      kept += *typed;
    }
  }
  return kept;
}

constexpr char16_t kArabicSeparator = u'\u066b';

TEST(FilterNumericText, KeepsWhatTheKeysWouldKeep) {
  const struct {
    std::u16string_view inserted;
    std::u16string_view field;
    char16_t separator;
    std::u16string_view expected;
  } cases[] = {
      {u"", u"", u',', u""},
      {u"", u"1,5", u',', u""},
      {u"0,05", u"", u',', u"0,05"},
      {u"0.05", u"", u',', u"0,05"},
      {u"0,05", u"", u'.', u"0.05"},
      // One separator per field, whether it was there before or came with
      // the text.
      {u"1,5,2", u"", u',', u"1,52"},
      {u",,", u"", u'.', u"."},
      {u"3.5", u"1,2", u',', u"35"},
      {u"3.5", u"1,2", u'.', u"3.5"},  // a comma in the field is no separator here
      {u",5", u"", kArabicSeparator, u"\u066b5"},
      {u"1\u066b5", u"", kArabicSeparator, u"15"},  // the separator itself is no key
      // Backspaces are kept for the field; what they would delete still
      // counts.
      {u"a1\b", u"7", u'.', u"1\b"},
      {u"\b,", u"1,", u',', u"\b"},
      {u"1\x16\r2\x1b"
       u"3 e-+",
       u"", u',', u"123"},
      {u"\u0663\u0664\uff15", u"", u',', u""},
  };
  for (const auto& c : cases) {
    const std::u16string kept = FilterNumericText(c.inserted, c.field, c.separator);
    EXPECT_TRUE(kept == c.expected)
        << "inserted of length " << c.inserted.size() << ", field of " << c.field.size()
        << ", separator " << static_cast<int>(c.separator) << ": kept " << kept.size() << " units";
    EXPECT_TRUE(kept == FilterKeyByKey(c.inserted, c.field, c.separator));
  }
}

TEST(FilterNumericText, AgreesWithTheKeyFilterOnRandomTexts) {
  constexpr std::uint64_t kSeed = 29;
  constexpr int kCases = 20000;
  constexpr std::u16string_view kAlphabet = u"0123456789,.\b a\u066b\u0431\x16";
  constexpr char16_t kSeparators[] = {u',', u'.', kArabicSeparator};
  std::mt19937_64 random(kSeed);
  const auto text = [&](std::size_t longest) {
    std::u16string made(std::uniform_int_distribution<std::size_t>(0, longest)(random), u'0');
    for (char16_t& unit : made) {
      unit = kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(random)];
    }
    return made;
  };
  for (int i = 0; i < kCases; ++i) {
    const char16_t separator = kSeparators[i % 3];
    const std::u16string field = text(8);
    const std::u16string inserted = text(24);
    ASSERT_TRUE(FilterNumericText(inserted, field, separator) ==
                FilterKeyByKey(inserted, field, separator))
        << "seed " << kSeed << ", case " << i;
  }
}

}  // namespace
