#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal_text.h"

namespace core {

// Decides what an input field receives for a typed character:
// - a digit '0'-'9' or backspace (U+0008): the character itself;
// - the comma or the '.' key: the decimal separator, unless the field's
//   whole current text already holds one (a selection is not taken into
//   account);
// - anything else, control characters included: nothing.
//   FilterNumericKey(u',', u"1", u'.') == u'.'
//   FilterNumericKey(u'.', u"1", u',') == u','
//   FilterNumericKey(u',', u"1,5", u',') == std::nullopt
std::optional<char16_t> FilterNumericKey(char16_t key, std::u16string_view fieldText,
                                         char16_t separator);

// A field's text and its selection, the units [selectionStart,
// selectionEnd); with nothing selected both are the cursor. Requires
// selectionStart <= selectionEnd <= text.size().
struct FieldState {
  std::u16string_view text;
  std::size_t selectionStart = 0;
  std::size_t selectionEnd = 0;
};

// One edit of a field: the units [from, to) of its text give way to `text`,
// and the cursor stands after it, with nothing selected.
struct FieldEdit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::u16string text;
  friend bool operator==(const FieldEdit&, const FieldEdit&) = default;
};

// What a field becomes when a text arrives in one piece (an input method's
// commit): exactly what typing its characters one at a time gives. Each
// character goes through FilterNumericKey with the field's whole text as it
// stands by then; a kept character replaces the selection, or is inserted
// at the cursor; a kept backspace deletes the selection, or the character
// before the cursor (a surrogate pair as one). Nothing, when no character is
// kept: the field keeps its text and its selection. Linear in the length of
// both texts.
//   TypeNumericText(u"\b\b,7", {u"1,5", 3, 3}, u',') == FieldEdit{1, 3, u",7"}
//   TypeNumericText(u"\b,", {u"1,", 2, 2}, u',') == FieldEdit{1, 2, u","}
//   TypeNumericText(u"ab", {u"12", 0, 2}, u'.') == std::nullopt
std::optional<FieldEdit> TypeNumericText(std::u16string_view inserted, const FieldState& field,
                                         char16_t separator);

}  // namespace core
