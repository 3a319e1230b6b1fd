// Writes core/src/power_of_ten_table.h: 10^(2^k) and 10^-(2^k) rounded to
// 128 bits, worked out exactly with the core's big integers. With a file
// name it checks that file instead and exits 1 where it differs, which the
// core's tests do with the committed table.
//   power_of_ten_table > core/src/power_of_ten_table.h
//   power_of_ten_table core/src/power_of_ten_table.h

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "big_integer.h"
#include "uint128.h"

namespace {

using core::detail::BigInteger;
using core::detail::Uint128;

// The steps of the table: its products make every 10^t with |t| < 2^13.
constexpr int kPowerSteps = 13;

struct Rounded {
  Uint128 s;  // in [2^127, 2^128)
  int e;
};

// Rounds kept + (half, below) to nearest; a carry out of 128 bits gives 2^127
// one place up. No power of ten except 1 lies on a tie between two.
Rounded RoundUp(Uint128 kept, int e, bool up) {
  if (!up) return {kept, e};
  if (kept == Uint128(~std::uint64_t{0}, ~std::uint64_t{0})) return {Uint128(1) << 127, e + 1};
  return {kept + 1, e};
}

// 10^n = 5^n x 2^n: its top 128 bits, rounded.
Rounded PowerUp(int n) {
  BigInteger power(1);
  power.MultiplyByPowerOfFive(n);
  power.ShiftLeft(n);
  const int low = power.BitWidth() - 128;
  if (low <= 0) {
    BigInteger shifted = power;
    shifted.ShiftLeft(-low);
    return {shifted.BitsFrom(0), low};
  }
  const bool half = (power.BitsFrom(low - 1).low() & 1) != 0;
  return RoundUp(power.BitsFrom(low), low, half);
}

// 10^-n = 2^-q x (2^q / 10^n), with q such that the quotient has 128 bits.
Rounded PowerDown(int n) {
  BigInteger divisor(1);
  divisor.MultiplyByPowerOfFive(n);
  divisor.ShiftLeft(n);
  const int q = divisor.BitWidth() + 127;
  BigInteger dividend(1);
  dividend.ShiftLeft(q);
  const Uint128 quotient = core::detail::DivideSmallQuotient(dividend, divisor, 128);
  dividend.ShiftLeft(1);  // twice the remainder, against the divisor
  return RoundUp(quotient, -q, dividend > divisor);
}

std::string Hex(std::uint64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%016llx", static_cast<unsigned long long>(n));
  return buffer;
}

// The rows of one table, their comments aligned as clang-format aligns them.
std::string Rows(Rounded (*power)(int), const char* sign) {
  std::string rows[kPowerSteps];
  std::size_t width = 0;
  for (int k = 0; k < kPowerSteps; ++k) {
    const Rounded r = power(1 << k);
    rows[k] = "    {Uint128(" + Hex(r.s.high()) + ", " + Hex(r.s.low()) + "), " +
              std::to_string(r.e) + "},";
    width = std::max(width, rows[k].size());
  }
  std::string text;
  for (int k = 0; k < kPowerSteps; ++k) {
    rows[k].resize(width + 2, ' ');
    text += rows[k] + "// 10^" + sign + std::to_string(1 << k) + "\n";
  }
  return text;
}

std::string Table() {
  std::string text =
      "#pragma once\n"
      "\n"
      "// Written by tools/power_of_ten_table.cpp from exact big-integer arithmetic;\n"
      "// a test of the core checks that it still writes this file.\n"
      "\n"
      "#include \"uint128.h\"\n"
      "\n"
      "namespace core::detail {\n"
      "\n"
      "// A positive value as s x 2^e with s in [2^127, 2^128).\n"
      "struct WideValue {\n"
      "  Uint128 s;\n"
      "  int e;\n"
      "};\n"
      "\n"
      "// 10^(2^k) and 10^-(2^k), k = 0 to 12, rounded to 128 bits (to nearest):\n"
      "// their products make every 10^t with |t| < 8192.\n"
      "inline constexpr int kPowerSteps = " +
      std::to_string(kPowerSteps) +
      ";\n"
      "inline constexpr WideValue kPowersOfTenUp[kPowerSteps] = {\n";
  text += Rows(PowerUp, "");
  text += "};\ninline constexpr WideValue kPowersOfTenDown[kPowerSteps] = {\n";
  text += Rows(PowerDown, "-");
  text += "};\n\n}  // namespace core::detail\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string table = Table();
  if (argc < 2) {
    std::fputs(table.c_str(), stdout);
    return 0;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string committed{std::istreambuf_iterator<char>(file), {}};
  if (committed == table) return 0;
  // The first line that differs, as committed and as written.
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(committed.begin(), committed.end(), table.begin(), table.end()).first -
      committed.begin());
  const auto lineAt = [at](const std::string& text) {
    const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = begin == std::string::npos || at == 0 ? 0 : begin + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  std::fprintf(
      stderr, "%s differs from what power_of_ten_table writes:\n  committed: %s\n  written:   %s\n",
      argv[1], lineAt(committed).c_str(), lineAt(table).c_str());
  return 1;
}
