// Any text either reads as a finite number that survives a trip through its
// general text within the 15 digits shown, or raises ConversionError naming
// the text. Anything else (a crash, a sanitizer report, another exception)
// is a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/decimal_text.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char16_t separator = (data[0] & 1) ? u',' : u'.';
  const std::u16string text = FuzzText(data + 1, size - 1);
  try {
    const core::Extended value = core::ParseDecimalText(text, separator);
    if (!std::isfinite(value)) std::abort();
    const core::Extended back =
        core::ParseDecimalText(core::FormatGeneralText(value, separator), separator);
    const core::Extended tolerance =
        std::fabs(value) * 1e-14L + std::numeric_limits<core::Extended>::denorm_min();
    if (std::fabs(back - value) > tolerance) std::abort();
  } catch (const core::ConversionError& error) {
    if (error.text() != text) std::abort();
  }
  return 0;
}
