#pragma once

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

// Decides what an input field receives for a text that arrives in one piece
// (an input method's commit): each character as FilterNumericKey decides it,
// in order, the separator rule seeing the field's text followed by what has
// been kept so far. Backspaces are kept as characters, for the field to
// apply. Linear in the length of both texts.
//   FilterNumericText(u"1,5,2", u"", u',') == u"1,52"
//   FilterNumericText(u"3.5", u"1,2", u',') == u"35"
//   FilterNumericText(u"a1\b", u"7", u'.') == u"1\b"
std::u16string FilterNumericText(std::u16string_view inserted, std::u16string_view fieldText,
                                 char16_t separator);

}  // namespace core
