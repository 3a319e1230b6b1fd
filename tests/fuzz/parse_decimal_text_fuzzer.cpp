// Any text either reads as a finite number that survives a trip through its
// general text within the 15 digits shown, or raises ConversionError naming
// the text. Anything else (a crash, a sanitizer report, another exception)
// is a fault.
#include <cstdint>
#include <cstdlib>

#include "core/decimal_text.h"
#include "fuzz_text.h"

namespace {
// 15 digits shown: the text is within a few units of the 15th digit.
const core::Extended kRelativeTolerance(1e-14);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char16_t separator = (data[0] & 1) ? u',' : u'.';
  const std::u16string text = FuzzText(data + 1, size - 1);
  try {
    const core::Extended value = core::ParseDecimalText(text, separator);
    if (!value.IsFinite()) std::abort();
    const core::Extended back =
        core::ParseDecimalText(core::FormatGeneralText(value, separator), separator);
    const core::Extended smallestDenormal = core::Extended::FromBits(false, 0, 1);
    const core::Extended tolerance = value.Abs() * kRelativeTolerance + smallestDenormal;
    if ((back - value).Abs() > tolerance) std::abort();
  } catch (const core::ConversionError& error) {
    if (error.text() != text) std::abort();
  }
  return 0;
}
