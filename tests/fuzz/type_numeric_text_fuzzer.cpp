// Any commit into any field, with any selection, gives an edit inside the
// field's text, ending where the selection ends, that puts only digits and
// the separator there, and leaves the field with no more separators than it
// held, or one where it held none. Anything else (a crash, a sanitizer
// report, an edit outside the text) is a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/numeric_key_filter.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const char16_t separator = (data[0] & 1) ? u',' : u'.';
  const std::u16string texts = FuzzText(data + 4, size - 4);
  const std::size_t split = std::min<std::size_t>(data[1], texts.size());
  const std::u16string field = texts.substr(0, split);
  const std::u16string inserted = texts.substr(split);
  const std::size_t end = std::min<std::size_t>(data[3], field.size());
  const std::size_t start = std::min<std::size_t>(data[2], end);
  const std::optional<core::FieldEdit> edit =
      core::TypeNumericText(inserted, {field, start, end}, separator);
  if (!edit) return 0;
  if (edit->from > start || edit->to != end) std::abort();
  for (const char16_t unit : edit->text) {
    if ((unit < u'0' || unit > u'9') && unit != separator) std::abort();
  }
  std::u16string after = field;
  after.replace(edit->from, edit->to - edit->from, edit->text);
  const auto separators = [separator](const std::u16string& text) {
    return std::count(text.begin(), text.end(), separator);
  };
  if (separators(after) > std::max<std::ptrdiff_t>(separators(field), 1)) std::abort();
  return 0;
}
