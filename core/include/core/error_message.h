#pragma once

#include <string>
#include <string_view>

namespace core {

// The message of an error as the error box shows it, on the desktop and on
// the page alike: a full stop is added when its last character sorts after
// '.' (by UTF-16 unit).
//   WithFullStop(u"12a") == u"12a."
//   WithFullStop(u"Done.") == u"Done."
//   WithFullStop(u"a, b,") == u"a, b,"
//   WithFullStop(u"") == u""
std::u16string WithFullStop(std::u16string_view message);

}  // namespace core
