#include "text_rules/error_message.h"

namespace text_rules {

std::u16string WithFullStop(std::u16string_view message) {
  std::u16string shown(message);
  if (!shown.empty() && shown.back() > u'.') shown += u'.';
  return shown;
}

}  // namespace text_rules
