#include "core/numeric_key_filter.h"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
