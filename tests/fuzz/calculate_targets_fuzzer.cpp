// Three field texts, split at '|', either give three label texts, each its
// prefix followed by a number no larger in magnitude than the level it was cut
// from, or raise ConversionError or OverflowError. Anything else is a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/target_levels.h"
#include "fuzz_text.h"

namespace {

const core::Extended kRelativeMargin(1 + 1e-14);

void CheckLabel(const std::u16string& label, std::u16string_view prefix, float level,
                char16_t separator) {
  if (label.substr(0, prefix.size()) != prefix) std::abort();
  const core::Extended shown = core::ParseDecimalText(label.substr(prefix.size()), separator);
  // The cut drops digits, so it never adds to the magnitude beyond the
  // rounding of the 15 digits it was cut from.
  if (shown.Abs() > core::Extended(level).Abs() * kRelativeMargin) std::abort();
  if (!shown.IsZero() && shown.negative() != std::signbit(level)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char16_t separator = (data[0] & 1) ? u',' : u'.';
  const std::u16string all = FuzzText(data + 1, size - 1);
  std::u16string_view fields[3];
  std::u16string_view rest = all;
  for (auto& field : fields) {
    const std::size_t bar = rest.find(u'|');
    field = rest.substr(0, bar);
    rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
  }
  try {
    const core::TargetTexts texts =
        core::CalculateTargets(fields[0], fields[1], fields[2], separator);
    if (fields[0].empty() || fields[1].empty() || fields[2].empty()) {
      if (texts.cop != core::kCopPrefix || texts.op != core::kOpPrefix ||
          texts.xop != core::kXopPrefix) {
        std::abort();
      }
      return 0;
    }
    const core::Levels levels = core::ComputeLevels(core::ParseDecimalText(fields[0], separator),
                                                    core::ParseDecimalText(fields[1], separator),
                                                    core::ParseDecimalText(fields[2], separator));
    CheckLabel(texts.cop, core::kCopPrefix, levels.cop, separator);
    CheckLabel(texts.op, core::kOpPrefix, levels.op, separator);
    CheckLabel(texts.xop, core::kXopPrefix, levels.xop, separator);
  } catch (const core::ConversionError&) {
  } catch (const core::OverflowError&) {
  }
  return 0;
}
