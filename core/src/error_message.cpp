/*
 * Copies a message and may append a full stop; empty stays empty.
 */
#include "core/error_message.h"

namespace core {

std::u16string WithFullStop(std::u16string_view message) {
  std::u16string shown(message);
  if (!shown.empty() && shown.back() > u'.') shown += u'.';
  return shown;
}

}  // namespace core
