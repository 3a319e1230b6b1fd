#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_rules {

// How the error box draws a text quoted in its message (a refused field) so
// that nothing the text holds turns the message's own words around: each
// paragraph's share of it is drawn between marks that make it an isolate of
// its own, closed again whatever direction controls it leaves open or pops.
// The marks are only drawn: the message's text, as copied and as a screen
// reader reads it, stays the message itself. Both the desktop and the page
// draw from these.

// The marks drawn before and after one part of the quoted text.
struct IsolationMarks {
  std::u16string opening;
  std::u16string closing;
  bool operator==(const IsolationMarks&) const = default;
};

// One part of the quoted text, [start, end) in the text it is quoted in,
// with its marks.
struct IsolatedPart {
  std::size_t start = 0;
  std::size_t end = 0;
  IsolationMarks marks;
  bool operator==(const IsolatedPart&) const = default;
};

// Whether the unit ends a paragraph for the bidirectional algorithm: line
// feed, carriage return, the information separators 1C to 1E, next line and
// the paragraph separator. No mark reaches past one.
bool EndsParagraph(char16_t unit);

// The marks for a text that stands within one paragraph: none when it holds
// no right-to-left letter and no direction control (it cannot turn what
// stands around it); otherwise a first-strong isolate (U+2068) and a further
// one for each pop directional isolate (U+2069) in it that closes nothing of
// its own, and a pop directional isolate for the outer isolate and for each
// isolate it leaves open.
//   MarksToIsolate(u"1,5abc") == {u"", u""}
//   MarksToIsolate(u"\u202E1,5abc") == {u"\u2068", u"\u2069"}
//   MarksToIsolate(u"\u20691\u202Eabc") == {u"\u2068\u2068", u"\u2069"}
//   MarksToIsolate(u"\u2067\u05D0") == {u"\u2068", u"\u2069\u2069"}
IsolationMarks MarksToIsolate(std::u16string_view text);

// The parts of text[quotedStart, quotedStart + quotedLength) that need marks:
// the quoted range cut at every paragraph end, each part with its marks. A
// range beyond the text is cut at its end.
//   IsolatedParts(u"'\u202B1\n2' x", 1, 4) == {{1, 3, {u"\u2068", u"\u2069"}}}
std::vector<IsolatedPart> IsolatedParts(std::u16string_view text, std::size_t quotedStart,
                                        std::size_t quotedLength);

// The text as drawn: each part between its marks.
//   DrawnText(u"'\u202E1' x", IsolatedParts(u"'\u202E1' x", 1, 2))
//       == u"'\u2068\u202E1\u2069' x"
std::u16string DrawnText(std::u16string_view text, const std::vector<IsolatedPart>& parts);

}  // namespace text_rules
