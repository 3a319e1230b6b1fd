#pragma once

#include <optional>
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

}  // namespace core
