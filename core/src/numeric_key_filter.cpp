#include "core/numeric_key_filter.h"

#include <algorithm>
#include <cassert>

namespace core {

namespace {

constexpr char16_t kBackspace = u'\b';

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The key filter, told only what it asks of the field's text: whether it
// holds the separator already.
std::optional<char16_t> FilterKey(char16_t key, bool holdsSeparator, char16_t separator) {
  if ((key >= u'0' && key <= u'9') || key == kBackspace) return key;
  // The '.' key (and the keypad's decimal key, which gives '.' on most
  // layouts) means the separator as much as the comma key: dropping it would
  // silently turn 0.05 into 005.
  if (key == u',' || key == u'.') {
    if (holdsSeparator) return std::nullopt;
    return separator;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char16_t> FilterNumericKey(char16_t key, std::u16string_view fieldText,
                                         char16_t separator) {
  return FilterKey(key, fieldText.find(separator) != std::u16string_view::npos, separator);
}

std::optional<FieldEdit> TypeNumericText(std::u16string_view inserted, const FieldState& field,
                                         char16_t separator) {
  assert(field.selectionStart <= field.selectionEnd && field.selectionEnd <= field.text.size());
  const std::u16string_view before = field.text.substr(0, field.selectionStart);
  const std::u16string_view selected =
      field.text.substr(field.selectionStart, field.selectionEnd - field.selectionStart);
  const std::u16string_view after = field.text.substr(field.selectionEnd);
  const auto separatorsIn = [separator](std::u16string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator));
  };
  // The text before the cursor is what is left of `before` and what was
  // typed after it; the text behind the cursor is `after`, with the
  // selection until the first kept character replaces it. The key filter
  // only asks whether the whole text holds the separator: its count is
  // followed as characters come and go, instead of searching the text for
  // each one.
  std::size_t keptBefore = before.size();
  std::u16string typed;
  std::size_t separatorsBefore = separatorsIn(before);
  std::size_t separatorsBehind = separatorsIn(selected) + separatorsIn(after);
  bool edited = false;

  const auto deleteBeforeCursor = [&]() -> std::optional<char16_t> {
    char16_t unit;
    if (!typed.empty()) {
      unit = typed.back();
      typed.pop_back();
    } else if (keptBefore > 0) {
      unit = before[--keptBefore];
    } else {
      return std::nullopt;
    }
    if (unit == separator) --separatorsBefore;
    return unit;
  };
  const auto unitBeforeCursor = [&]() -> std::optional<char16_t> {
    if (!typed.empty()) return typed.back();
    if (keptBefore > 0) return before[keptBefore - 1];
    return std::nullopt;
  };

  for (const char16_t key : inserted) {
    const std::optional<char16_t> kept =
        FilterKey(key, separatorsBefore + separatorsBehind > 0, separator);
    if (!kept) continue;
    if (!edited) {
      edited = true;
      separatorsBehind = separatorsIn(after);
      // A backspace with text selected deletes just the selection.
      if (*kept == kBackspace && !selected.empty()) continue;
    }
    if (*kept != kBackspace) {
      typed += *kept;
      if (*kept == separator) ++separatorsBefore;
      continue;
    }
    // A backspace deletes a character, which a surrogate pair is.
    const std::optional<char16_t> deleted = deleteBeforeCursor();
    if (deleted && IsLowSurrogate(*deleted)) {
      if (const std::optional<char16_t> unit = unitBeforeCursor(); unit && IsHighSurrogate(*unit)) {
        deleteBeforeCursor();
      }
    }
  }
  if (!edited) return std::nullopt;
  return FieldEdit{keptBefore, field.selectionEnd, std::move(typed)};
}

}  // namespace core
