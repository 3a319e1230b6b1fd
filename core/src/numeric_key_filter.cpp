#include "core/numeric_key_filter.h"

namespace core {

namespace {
constexpr char16_t kBackspace = u'\b';
}

std::optional<char16_t> FilterNumericKey(char16_t key, std::u16string_view fieldText,
                                         char16_t separator) {
  if ((key >= u'0' && key <= u'9') || key == kBackspace) return key;
  // The '.' key (and the keypad's decimal key, which gives '.' on most
  // layouts) means the separator as much as the comma key: dropping it would
  // silently turn 0.05 into 005.
  if (key == u',' || key == u'.') {
    if (fieldText.find(separator) != std::u16string_view::npos) return std::nullopt;
    return separator;
  }
  return std::nullopt;
}

std::u16string FilterNumericText(std::u16string_view inserted, std::u16string_view fieldText,
                                 char16_t separator) {
  // The key filter only asks whether the text so far holds the separator:
  // that is found once in the field's text and then followed as characters
  // are kept, instead of searching the growing text for each one.
  bool holdsSeparator = fieldText.find(separator) != std::u16string_view::npos;
  std::u16string kept;
  kept.reserve(inserted.size());
  for (const char16_t key : inserted) {
    const std::u16string_view textSoFar(&separator, holdsSeparator ? 1 : 0);
    if (const std::optional<char16_t> typed = FilterNumericKey(key, textSoFar, separator)) {
      kept += *typed;
      holdsSeparator = holdsSeparator || *typed == separator;
    }
  }
  return kept;
}

}  // namespace core
