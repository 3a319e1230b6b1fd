#pragma once

#include <string>
#include <string_view>

namespace core::detail {

// UTF-8 of a UTF-16 text, a lone surrogate as U+FFFD: what std::exception's
// message holds.
std::string ToUtf8(std::u16string_view text);

}  // namespace core::detail
