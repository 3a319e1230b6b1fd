#include "decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace core {
namespace {

char16_t g_separator = u'.';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The exponent is read only until its magnitude reaches this.
constexpr int kExponentStop = 500;

// Every rounding boundary of the extended format (a representable value or a
// midpoint between two, down to half the smallest denormal, 2^-16446) has
// fewer than 11,600 significant decimal digits. Digits beyond this many only
// matter through whether any of them is nonzero, which a single sticky '1'
// carries, so reading stays linear in the length of the text.
constexpr std::size_t kMaxSignificantDigits = 12000;

// The decimal form keeps 15 digits and decides their rounding on the 16th of
// 18 correctly rounded ones.
constexpr int kShownDigits = 15;
constexpr int kRoundedDigits = 18;

// Exponents of the decimal form beyond these take the scientific layout.
constexpr int kMaxFixedExponent = 15;
constexpr int kMinFixedExponent = -3;

// Converts significant digits times 10^exponent, both already checked, to
// the nearest Extended. Returns false when the value is beyond the range.
bool DigitsToExtended(std::string& digits, std::int64_t exponent, Extended& out) {
  // A value this far out cannot be anything but an overflow or zero; keeping
  // the exponent small keeps the text short and the library's int exponent safe.
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  if (magnitude > 5000) return false;
  if (magnitude < -5000) {
    out = 0;
    return true;
  }
  digits += 'e';
  digits += std::to_string(exponent);
  const char* first = digits.data();
  const char* last = first + digits.size();
  const auto [end, ec] = std::from_chars(first, last, out, std::chars_format::general);
  if (ec == std::errc() && end == last) return true;
  if (ec == std::errc::result_out_of_range && magnitude <= 0) {
    // from_chars reports a result below the normal range as out of range and
    // gives no value; strtold rounds it to the correct denormal. The text is
    // ASCII digits and an exponent without a decimal point, which no locale
    // reads differently.
    out = std::strtold(first, nullptr);
    return true;
  }
  return false;
}

}  // namespace

char16_t DecimalSeparator() { return g_separator; }

void SetDecimalSeparator(char16_t separator) { g_separator = separator; }

ConversionError::ConversionError(std::u16string_view text)
    : std::runtime_error("'" + ToUtf8(text) + "' is not a valid floating point value"),
      text_(text) {}

namespace detail {

ScannedNumber ScanDecimalText(std::u16string_view text, char16_t separator) {
  ScannedNumber scanned;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    scanned.negative = text[i] == u'-';
    ++i;
  }
  const std::size_t integerBegin = i;
  while (i < n && IsDigit(text[i])) ++i;
  scanned.integerDigits = text.substr(integerBegin, i - integerBegin);
  bool hasSeparator = false;
  if (i < n && text[i] == separator) {
    hasSeparator = true;
    const std::size_t fractionBegin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    scanned.fractionDigits = text.substr(fractionBegin, i - fractionBegin);
  }
  if (scanned.integerDigits.empty() && !hasSeparator) return scanned;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      negativeExponent = text[i] == u'-';
      ++i;
    }
    int magnitude = 0;
    while (i < n && IsDigit(text[i])) {
      magnitude = magnitude * 10 + (text[i] - u'0');
      ++i;
      if (magnitude >= kExponentStop) break;
    }
    scanned.exponent = negativeExponent ? -magnitude : magnitude;
  }
  while (i < n && text[i] == u' ') ++i;
  scanned.valid = i == n;
  return scanned;
}

DecimalForm ToDecimalForm(Extended value) {
  DecimalForm form;
  if (value == 0) return form;
  form.negative = std::signbit(value);
  // "d.ddddddddddddddddde-123": the exact value rounded once to 18 digits.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kRoundedDigits - 1);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, kRoundedDigits - 1);
  int exponent = 0;
  const char* e = buffer + 1 + kRoundedDigits;  // at the 'e'
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, exponent);
  form.exponent = exponent + 1;

  digits.resize(kShownDigits + 1);
  const bool roundUp = digits[kShownDigits] >= '5';
  digits.pop_back();
  if (roundUp) {
    int i = kShownDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1";
      ++form.exponent;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  form.digits = std::move(digits);
  return form;
}

}  // namespace detail

Extended ParseDecimalText(std::u16string_view text, char16_t separator) {
  const detail::ScannedNumber scanned = detail::ScanDecimalText(text, separator);
  if (!scanned.valid) throw ConversionError(text);

  // The value is the integer of all digits times 10^(exponent - fraction digits).
  std::string digits;
  std::int64_t dropped = 0;  // significant digits left out, counted for the exponent
  bool droppedNonZero = false;
  for (const std::u16string_view part : {scanned.integerDigits, scanned.fractionDigits}) {
    for (const char16_t c : part) {
      if (digits.empty() && c == u'0') continue;
      if (digits.size() < kMaxSignificantDigits) {
        digits += static_cast<char>(c);
      } else {
        ++dropped;
        droppedNonZero = droppedNonZero || c != u'0';
      }
    }
  }
  Extended magnitude = 0;
  if (!digits.empty()) {
    if (droppedNonZero) {
      digits += '1';
      --dropped;
    }
    const std::int64_t exponent =
        scanned.exponent - static_cast<std::int64_t>(scanned.fractionDigits.size()) + dropped;
    if (!DigitsToExtended(digits, exponent, magnitude)) throw ConversionError(text);
  }
  return scanned.negative ? -magnitude : magnitude;
}

std::u16string FormatGeneralText(Extended value, char16_t separator) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  const detail::DecimalForm form = detail::ToDecimalForm(value);
  if (form.digits.empty()) return u"0";

  std::u16string text;
  if (form.negative) text += u'-';
  const std::string& digits = form.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = form.exponent;
  if (exponent > kMaxFixedExponent || exponent < kMinFixedExponent) {
    text += static_cast<char16_t>(digits[0]);
    if (count > 1) {
      text += separator;
      text.append(digits.begin() + 1, digits.end());
    }
    text += u'E';
    const int shown = exponent - 1;
    if (shown < 0) text += u'-';
    const std::string magnitude = std::to_string(shown < 0 ? -shown : shown);
    text.append(magnitude.begin(), magnitude.end());
  } else if (exponent <= 0) {
    text += u'0';
    if (count > 0) {
      text += separator;
      text.append(static_cast<std::size_t>(-exponent), u'0');
      text.append(digits.begin(), digits.end());
    }
  } else {
    for (int i = 0; i < exponent; ++i) text += i < count ? static_cast<char16_t>(digits[i]) : u'0';
    if (count > exponent) {
      text += separator;
      text.append(digits.begin() + exponent, digits.end());
    }
  }
  return text;
}

}  // namespace core
