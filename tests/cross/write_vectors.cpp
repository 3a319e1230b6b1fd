// Writes the cross-target vectors: random and edge inputs with what the core
// must give for them, worked out by the MPFR oracle (not by the core), one
// case a line, fields split by tabs:
//   P <separator> <text> <reading>        reading: "=" and the 20 hex digits
//                                         of the Extended (sign and biased
//                                         exponent, then the significand), or
//                                         the ConversionError message
//   F <separator> <20 hex digits> <general text>
//   T <separator> <A> <B> <C> <outcome>   outcome: the three label texts
//                                         split by '|', or the error
// Texts are ASCII without tabs. run_vectors reads the file on every target.
//   write_vectors vectors.txt

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "mpfr_oracle.h"

namespace {

using namespace oracle;

constexpr std::uint64_t kSeed = 0x6b6c'0015'c055ULL;
constexpr long kReadings = 110'000;
constexpr long kTexts = 110'000;
constexpr long kTargets = 60'000;

std::string Bits(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signExponent, bytes + sizeof significand, sizeof signExponent);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04x%016" PRIx64, signExponent, significand);
  return buffer;
}

std::string ConversionMessage(const std::string& text) {
  return "ConversionError: '" + text + "' is not a valid floating point value";
}

// The oracle's outcome with a ConversionError spelled as the runner spells it.
std::string TargetsLine(const std::string& outcome) {
  const std::string prefix = "ConversionError '";
  if (outcome.rfind(prefix, 0) != 0) return outcome;
  return ConversionMessage(outcome.substr(prefix.size(), outcome.size() - prefix.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_vectors FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  Random rng(kSeed);
  long written = 0;
  for (long i = 0; i < kReadings; ++i, ++written) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    const NumberText n = RandomNumberText(rng, separator, true);
    const Reading reading = ExpectedReading(n);
    const std::string expected =
        reading.refused ? ConversionMessage(n.text) : "=" + Bits(reading.value);
    std::fprintf(out, "P\t%c\t%s\t%s\n", separator, n.text.c_str(), expected.c_str());
  }
  for (long i = 0; i < kTexts; ++i, ++written) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    const long double value = i % 2 == 0 ? RandomExtendedToWrite(rng) : RandomFiniteFloat(rng);
    std::fprintf(out, "F\t%c\t%s\t%s\n", separator, Bits(value).c_str(),
                 ExpectedGeneralText(value, separator).c_str());
  }
  for (long i = 0; i < kTargets; ++i, ++written) {
    const char separator = rng.Chance(0.5) ? ',' : '.';
    NumberText operands[3];  // A, B, C
    RandomOperands(rng, separator, operands);
    const ExpectedTargets want =
        ComputeExpectedTargets(operands[0], operands[1], operands[2], separator);
    std::fprintf(out, "T\t%c\t%s\t%s\t%s\t%s\n", separator, operands[0].text.c_str(),
                 operands[1].text.c_str(), operands[2].text.c_str(),
                 TargetsLine(want.outcome).c_str());
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("seed %" PRIu64 ": %ld cases written to %s\n", kSeed, written, argv[1]);
  return 0;
}
