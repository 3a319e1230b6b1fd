#include "text_rules/bidi_isolation.h"

#include <algorithm>

namespace text_rules {
namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';

constexpr bool IsIsolateInitiator(char16_t unit) {
  return unit == u'\u2066' || unit == u'\u2067' || unit == u'\u2068';
}

// The direction controls: the marks LRM, RLM and ALM, the embeddings and
// overrides with their pop, and the isolates with theirs.
constexpr bool IsDirectionControl(char16_t unit) {
  return unit == u'\u200E' || unit == u'\u200F' || unit == u'\u061C' ||
         (unit >= u'\u202A' && unit <= u'\u202E') || (unit >= u'\u2066' && unit <= u'\u2069');
}

// Whether the unit belongs to a block of right-to-left scripts: Hebrew to
// the Arabic extensions, the Hebrew and Arabic presentation forms, and (by
// their high surrogates) the right-to-left blocks of the supplementary
// planes, 10800 to 10FFF and 1E800 to 1EFFF. Wider than the letters
// themselves: a digit or mark of those blocks isolated as well changes
// nothing of how it is drawn.
constexpr bool IsInRightToLeftBlock(char16_t unit) {
  return (unit >= u'\u0590' && unit <= u'\u08FF') || (unit >= u'\uFB1D' && unit <= u'\uFDFF') ||
         (unit >= u'\uFE70' && unit <= u'\uFEFE') || (unit >= 0xD802 && unit <= 0xD803) ||
         (unit >= 0xD83A && unit <= 0xD83B);
}

}  // namespace

bool EndsParagraph(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || (unit >= u'\x1C' && unit <= u'\x1E') ||
         unit == u'\x85' || unit == u'\u2029';
}

IsolationMarks MarksToIsolate(std::u16string_view text) {
  const bool canTurn = std::any_of(text.begin(), text.end(), [](char16_t unit) {
    return IsDirectionControl(unit) || IsInRightToLeftBlock(unit);
  });
  if (!canTurn) return {};
  // A pop directional isolate closes the nearest isolate still open before
  // it: the text's own, or else one of the marks'.
  std::size_t open = 0;
  std::size_t unmatchedPops = 0;
  for (const char16_t unit : text) {
    if (IsIsolateInitiator(unit)) {
      ++open;
    } else if (unit == kPopDirectionalIsolate) {
      if (open > 0) {
        --open;
      } else {
        ++unmatchedPops;
      }
    }
  }
  return {std::u16string(1 + unmatchedPops, kFirstStrongIsolate),
          std::u16string(1 + open, kPopDirectionalIsolate)};
}

std::vector<IsolatedPart> IsolatedParts(std::u16string_view text, std::size_t quotedStart,
                                        std::size_t quotedLength) {
  const std::size_t from = std::min(quotedStart, text.size());
  const std::size_t to = from + std::min(quotedLength, text.size() - from);
  std::vector<IsolatedPart> parts;
  for (std::size_t start = from; start < to;) {
    std::size_t end = start;
    while (end < to && !EndsParagraph(text[end])) ++end;
    IsolationMarks marks = MarksToIsolate(text.substr(start, end - start));
    if (!marks.opening.empty()) parts.push_back({start, end, std::move(marks)});
    start = end + 1;
  }
  return parts;
}

std::u16string DrawnText(std::u16string_view text, const std::vector<IsolatedPart>& parts) {
  std::u16string drawn;
  std::size_t at = 0;
  for (const IsolatedPart& part : parts) {
    drawn.append(text.substr(at, part.start - at))
        .append(part.marks.opening)
        .append(text.substr(part.start, part.end - part.start))
        .append(part.marks.closing);
    at = part.end;
  }
  drawn.append(text.substr(at));
  return drawn;
}

}  // namespace text_rules
