#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text_rules {

// The message of an error as the error box shows it, on the desktop and on
// the page alike: a full stop is added when its last character sorts after
// '.' (by UTF-16 unit).
//   WithFullStop(u"12a") == u"12a."
//   WithFullStop(u"Done.") == u"Done."
//   WithFullStop(u"a, b,") == u"a, b,"
//   WithFullStop(u"") == u""
std::u16string WithFullStop(std::u16string_view message);

}  // namespace text_rules

namespace text_rules {

// How the error box lays its message out, on the desktop and on the page
// alike. The message wraps at most kWidestMessage pixels wide and the box
// grows with it; only a message taller than the box can be on the screen is
// scrolled.
inline constexpr int kWidestMessage = 560;
// A longer message (a whole pasted field) is not measured but laid out in
// pieces of kLinesPerPiece lines, each laid out only when it is needed:
// laid out as one paragraph, a pasted megabyte would take minutes.
inline constexpr std::size_t kLongestMeasuredMessage = 2000;
inline constexpr int kLinesPerPiece = 16;

}  // namespace text_rules
