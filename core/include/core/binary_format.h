#pragma once

// The facts of a binary floating-point format in one place: its precision,
// the width of its biased exponent and the bias. Everything else about the
// encoding follows from these three.
//   kDoubleFormat.minExponent() == -1074 (the last bit of the smallest denormal)
//   kExtendedFormat.maxExponent() == 16320 (the largest value is (2^64 - 1) x 2^16320)

namespace core {

struct BinaryFormat {
  int precision;     // bits of the significand, the integer bit included
  int exponentBits;  // bits of the biased exponent field
  int bias;

  // Bits of the significand below the integer bit.
  constexpr int fractionBits() const { return precision - 1; }
  // The biased exponent of infinities and NaN: all its bits set.
  constexpr int maxField() const { return (1 << exponentBits) - 1; }
  // The exponent of the last bit of a denormal.
  constexpr int minExponent() const { return 1 - bias - fractionBits(); }
  // The exponent of the last bit of the largest normal.
  constexpr int maxExponent() const { return maxField() - 1 - bias - fractionBits(); }
};

inline constexpr BinaryFormat kSingleFormat = {24, 8, 127};
inline constexpr BinaryFormat kDoubleFormat = {53, 11, 1023};
// The x87 80-bit format, whose integer bit is explicit.
inline constexpr BinaryFormat kExtendedFormat = {64, 15, 16383};

static_assert(kSingleFormat.minExponent() == -149 && kSingleFormat.maxExponent() == 104);
static_assert(kDoubleFormat.minExponent() == -1074 && kDoubleFormat.maxExponent() == 971);
static_assert(kExtendedFormat.minExponent() == -16445 && kExtendedFormat.maxExponent() == 16320);

}  // namespace core
