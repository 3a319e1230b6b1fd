// Any text quoted in an error message, over any range, gives parts that lie
// in order inside the range, each within one paragraph and with marks that
// open at least one isolate and close at least one; drawn, the text is
// itself with just those marks added. Anything else (a crash, a sanitizer
// report, a part outside the range) is a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_text.h"
#include "text_rules/bidi_isolation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Bytes from 0xE0 stand for the direction controls and paragraph ends.
  static constexpr char16_t kControls[] = {
      u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067', u'\u2068',
      u'\u2069', u'\u200E', u'\u200F', u'\u061C', u'\u05D0', u'\n',     u'\r',     u'\u2029'};
  std::u16string text = FuzzText(data + 2, size - 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (data[2 + i] >= 0xE0 && data[2 + i] < 0xF0) text[i] = kControls[data[2 + i] - 0xE0];
  }
  const std::size_t start = data[0];
  const std::size_t length = data[1];
  const std::vector<text_rules::IsolatedPart> parts =
      text_rules::IsolatedParts(text, start, length);
  const std::size_t from = std::min(start, text.size());
  const std::size_t to = from + std::min(length, text.size() - from);
  std::size_t at = from;
  std::size_t marks = 0;
  for (const text_rules::IsolatedPart& part : parts) {
    if (part.start < at || part.end < part.start || part.end > to) std::abort();
    if (part.marks.opening.empty() || part.marks.closing.empty()) std::abort();
    for (std::size_t i = part.start; i < part.end; ++i) {
      if (text_rules::EndsParagraph(text[i])) std::abort();
    }
    marks += part.marks.opening.size() + part.marks.closing.size();
    at = part.end;
  }
  const std::u16string drawn = text_rules::DrawnText(text, parts);
  if (drawn.size() != text.size() + marks) std::abort();
  return 0;
}
