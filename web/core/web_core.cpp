// The C interface of the core for the web page, built for wasm32-wasi as a
// reactor module. The page and the module share two UTF-16 buffers in the
// module's memory: the page writes the field texts into the input buffer,
// calls a function and reads the answer from the output buffer. Everything
// the page shows that depends on a number comes from here.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal_text.h"
#include "core/extended.h"
#include "core/numeric_key_filter.h"
#include "core/target_levels.h"
#include "text_rules/bidi_isolation.h"
#include "text_rules/error_message.h"

namespace {

std::u16string input;
std::u16string output;
// Where the last error's message quotes the refused text, in units (a
// negative start when it quotes nothing), and where that text stands in the
// input.
std::int32_t quotedStart = -1;
std::uint32_t quotedLength = 0;
std::uint32_t quotedFrom = 0;
// The units of a field's text that the last kl_type_text replaced.
std::uint32_t editFrom = 0;
std::uint32_t editTo = 0;

std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

// By hand: printf would add a fifth to the page's module.
void AppendDecimal(std::u16string& text, std::size_t value) {
  char16_t digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text += digits[--count];
}

}  // namespace

extern "C" {

// Makes room for `units` UTF-16 units of input and returns where they go.
__attribute__((export_name("kl_input"))) char16_t* kl_input(std::uint32_t units) {
  input.assign(units, u'\0');
  return input.data();
}

__attribute__((export_name("kl_output"))) const char16_t* kl_output() { return output.data(); }
__attribute__((export_name("kl_output_length"))) std::uint32_t kl_output_length() {
  return static_cast<std::uint32_t>(output.size());
}

// The three label texts for the fields A, B and C, which stand one after the
// other in the input with the lengths given. Returns 0 and the texts joined
// by '\n' in the output, or 1 and the error's message as the box shows it.
// A message that quotes a field's text (kl_quoted_start) has the words
// around the quote only: the text stands in the input already, at
// kl_quoted_from, and a pasted field may run to megabytes.
__attribute__((export_name("kl_calculate"))) std::uint32_t kl_calculate(std::uint32_t aLength,
                                                                        std::uint32_t bLength,
                                                                        std::uint32_t cLength,
                                                                        std::uint32_t separator) {
  const std::u16string_view fields(input);
  const std::u16string_view a = fields.substr(0, aLength);
  const std::u16string_view b = fields.substr(aLength, bLength);
  const std::u16string_view c = fields.substr(aLength + bLength, cLength);
  const core::TargetsOutcome outcome =
      core::TryCalculateTargets(a, b, c, static_cast<char16_t>(separator));
  quotedStart = -1;
  quotedLength = 0;
  quotedFrom = 0;
  switch (outcome.error) {
    case core::TargetsError::kConversion:
      // The message ends in its own words after the quote, so its full stop
      // does not depend on the text quoted.
      output = text_rules::WithFullStop(core::ConversionError(std::u16string_view()).message());
      quotedStart = static_cast<std::int32_t>(core::ConversionError::quotedStart());
      quotedLength = static_cast<std::uint32_t>(outcome.refused.size());
      quotedFrom = static_cast<std::uint32_t>(outcome.refused.data() - fields.data());
      return 1;
    case core::TargetsError::kOverflow:
      output = text_rules::WithFullStop(Widen(core::OverflowError().what()));
      return 1;
    case core::TargetsError::kNone:
      break;
  }
  output = outcome.texts.cop + u'\n' + outcome.texts.op + u'\n' + outcome.texts.xop;
  return 0;
}

// Where the message of the last failed calculation quotes the refused text
// (a pasted field): the unit of the message it stands before, or -1 when it
// quotes none; its length; and where it stands in the input.
__attribute__((export_name("kl_quoted_start"))) std::int32_t kl_quoted_start() {
  return quotedStart;
}
__attribute__((export_name("kl_quoted_length"))) std::uint32_t kl_quoted_length() {
  return quotedLength;
}
__attribute__((export_name("kl_quoted_from"))) std::uint32_t kl_quoted_from() { return quotedFrom; }

// The parts of input[start, start + length), a text the error box quotes,
// that it draws between isolation marks (text_rules/bidi_isolation.h), in the
// output, one part a line: its start and end in the input, its opening
// marks and its closing marks, apart by blanks.
__attribute__((export_name("kl_isolation"))) void kl_isolation(std::uint32_t start,
                                                               std::uint32_t length) {
  output.clear();
  for (const text_rules::IsolatedPart& part : text_rules::IsolatedParts(input, start, length)) {
    AppendDecimal(output, part.start);
    output += u' ';
    AppendDecimal(output, part.end);
    output.append(u" ").append(part.marks.opening).append(u" ").append(part.marks.closing);
    output += u'\n';
  }
}

// How the error box lays its message out, as the desktop's does: the widest
// a message may be in pixels, the longest one measured whole in units, and
// the lines in each piece of a longer one.
__attribute__((export_name("kl_widest_message"))) std::uint32_t kl_widest_message() {
  return text_rules::kWidestMessage;
}
__attribute__((export_name("kl_longest_measured_message"))) std::uint32_t
kl_longest_measured_message() {
  return static_cast<std::uint32_t>(text_rules::kLongestMeasuredMessage);
}
__attribute__((export_name("kl_lines_per_piece"))) std::uint32_t kl_lines_per_piece() {
  return text_rules::kLinesPerPiece;
}

// The bare label texts ("COP = ", ...) joined by '\n' in the output.
__attribute__((export_name("kl_bare_texts"))) void kl_bare_texts() {
  const core::TargetTexts texts = core::BareTargetTexts();
  output = texts.cop + u'\n' + texts.op + u'\n' + texts.xop;
}

// What a field whose text is the input receives for a typed key: the
// character, or -1 for nothing.
__attribute__((export_name("kl_filter_key"))) std::int32_t kl_filter_key(std::uint32_t key,
                                                                         std::uint32_t separator) {
  const std::optional<char16_t> typed =
      core::FilterNumericKey(static_cast<char16_t>(key), input, static_cast<char16_t>(separator));
  return typed ? static_cast<std::int32_t>(*typed) : -1;
}

// What a field becomes when a text arrives in one piece (an input method's
// commit, inserted text), as typing its characters one at a time would
// make it: the input holds the field's text, its first `fieldLength`
// units, and then the arriving text; the field's selection is
// [selectionStart, selectionEnd), both the cursor when nothing is selected.
// Returns 1 when the field is edited: its units [kl_edit_from,
// kl_edit_to) give way to the output, the cursor after it; 0 when nothing
// was kept and the field stays as it is.
__attribute__((export_name("kl_type_text"))) std::uint32_t kl_type_text(
    std::uint32_t fieldLength, std::uint32_t selectionStart, std::uint32_t selectionEnd,
    std::uint32_t separator) {
  const std::u16string_view texts(input);
  const std::size_t split = std::min<std::size_t>(fieldLength, texts.size());
  const std::size_t end = std::min<std::size_t>(selectionEnd, split);
  const std::size_t start = std::min<std::size_t>(selectionStart, end);
  const std::optional<core::FieldEdit> edit = core::TypeNumericText(
      texts.substr(split), {texts.substr(0, split), start, end}, static_cast<char16_t>(separator));
  output.clear();
  editFrom = editTo = 0;
  if (!edit) return 0;
  output = edit->text;
  editFrom = static_cast<std::uint32_t>(edit->from);
  editTo = static_cast<std::uint32_t>(edit->to);
  return 1;
}
__attribute__((export_name("kl_edit_from"))) std::uint32_t kl_edit_from() { return editFrom; }
__attribute__((export_name("kl_edit_to"))) std::uint32_t kl_edit_to() { return editTo; }

// For the vectors check under Node: the reading of the input as 20 hex
// digits of sign, biased exponent and significand (returns 0), or the
// conversion message (returns 1).
__attribute__((export_name("kl_parse_bits"))) std::uint32_t kl_parse_bits(std::uint32_t separator) {
  const std::optional<core::Extended> value =
      core::TryParseDecimalText(input, static_cast<char16_t>(separator));
  if (!value) {
    output = core::ConversionError(input).message();
    return 1;
  }
  output.clear();
  const auto appendHex = [](std::uint64_t bits, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      output += u"0123456789abcdef"[(bits >> shift) & 0xFu];
    }
  };
  appendHex(value->signAndExponent(), 4);
  appendHex(value->significand(), 16);
  return 0;
}

// For the vectors check: the general text of the value with the bits given.
__attribute__((export_name("kl_format_bits"))) void kl_format_bits(std::uint32_t signAndExponent,
                                                                   std::uint64_t significand,
                                                                   std::uint32_t separator) {
  const core::Extended value =
      core::Extended::FromBits(static_cast<std::uint16_t>(signAndExponent), significand);
  output = core::FormatGeneralText(value, static_cast<char16_t>(separator));
}

}  // extern "C"
