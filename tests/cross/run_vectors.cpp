// Reads the vectors that write_vectors made on x86-64 from the MPFR oracle
// and checks that the core, built for this target, gives every reading,
// general text and set of label texts exactly. Uses the core's functions
// that report errors as values, so it runs where there are no exceptions.
// Prints the first mismatches and "N passed, M failed"; exits 1 on any
// mismatch, on a malformed line or on an empty file.
//   run_vectors vectors.txt

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal_text.h"
#include "core/extended.h"
#include "core/target_levels.h"

namespace {

constexpr int kMaxShown = 10;

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

// "sxxx" sign and biased exponent, then the significand: 20 hex digits.
std::string Hex(core::Extended x) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04x%016llx",
                (x.negative() ? 0x8000u : 0u) | x.biasedExponent(),
                static_cast<unsigned long long>(x.significand()));
  return buffer;
}

std::optional<core::Extended> FromHex(std::string_view hex) {
  if (hex.size() != 20) return std::nullopt;
  std::uint64_t high = 0, low = 0;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    std::uint64_t& part = i < 4 ? high : low;
    part = part << 4 | static_cast<std::uint64_t>(digit);
  }
  return core::Extended::FromBits((high & 0x8000u) != 0, static_cast<std::uint16_t>(high & 0x7FFFu),
                                  low);
}

std::string ConversionMessage(std::u16string_view text) {
  return std::string("ConversionError: ") + core::ConversionError(text).what();
}

// What the core gives for one case, spelled as the vectors spell it; nullopt
// for a malformed line.
std::optional<std::string> Actual(const std::vector<std::string_view>& f) {
  if (f.size() < 2 || f[1].size() != 1) return std::nullopt;
  const char16_t separator = static_cast<char16_t>(f[1][0]);
  if (f[0] == "P" && f.size() == 4) {
    const std::u16string text = Widen(f[2]);
    const std::optional<core::Extended> value = core::TryParseDecimalText(text, separator);
    if (!value) return ConversionMessage(text);
    std::string bits = "=";
    bits += Hex(*value);
    return bits;
  }
  if (f[0] == "F" && f.size() == 4) {
    const std::optional<core::Extended> value = FromHex(f[2]);
    if (!value) return std::nullopt;
    return Narrow(core::FormatGeneralText(*value, separator));
  }
  if (f[0] == "T" && f.size() == 6) {
    const std::u16string a = Widen(f[2]), b = Widen(f[3]), c = Widen(f[4]);
    const core::TargetsOutcome outcome = core::TryCalculateTargets(a, b, c, separator);
    switch (outcome.error) {
      case core::TargetsError::kConversion:
        return ConversionMessage(outcome.refused);
      case core::TargetsError::kOverflow:
        return "OverflowError";
      case core::TargetsError::kNone:
        break;
    }
    return Narrow(outcome.texts.cop) + '|' + Narrow(outcome.texts.op) + '|' +
           Narrow(outcome.texts.xop);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: run_vectors FILE\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  long passed = 0, failed = 0, lineNumber = 0;
  std::string line;
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    ++lineNumber;
    const std::vector<std::string_view> fields = Split(line);
    const std::optional<std::string> actual = Actual(fields);
    if (actual && *actual == fields.back()) {
      ++passed;
    } else {
      if (++failed <= kMaxShown) {
        std::printf("line %ld: %s\n  got %s\n", lineNumber, line.c_str(),
                    actual ? actual->c_str() : "(malformed line)");
      }
    }
    line.clear();
  }
  std::fclose(in);
  std::printf("%ld passed, %ld failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
