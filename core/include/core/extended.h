#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include "core/binary_format.h"

namespace core {

// A number in the x87 80-bit extended format, with the core's own arithmetic
// so that every compiler and CPU gives the same bits: a sign, a 15-bit biased
// exponent (bias 16383; 0 for zero and denormals, 0x7FFF for infinities and
// NaN) and a 64-bit significand whose top bit is the explicit integer bit (set
// for normal values, clear for denormals). Only canonical encodings exist.
//
// Every operation gives what the x87 gives at 64-bit precision control and
// round-to-nearest-even: the exact result rounded once to 64 bits, gradually
// underflowing into denormals (rounded once on the denormal grid, 2^-16445),
// and overflowing to infinity. An exact zero sum is +0 unless both operands
// are -0; products and sums with infinities follow the x87, and an invalid
// operation (inf - inf, 0 x inf) gives the x87's default NaN (negative,
// significand 0xC000000000000000). A NaN operand comes back as it is (the
// left one when both are NaN); the calculation itself never makes one.
//   Extended(0.5) - Extended(0.25) == Extended(0.25)
//   Extended::FromInteger(3) * Extended(0.5) == Extended(1.5)
//   Extended::FromBits(false, 1, 1ull << 63) is the smallest normal, 2^-16382
class Extended {
 public:
  static constexpr int kExponentBias = kExtendedFormat.bias;
  // The encoding's top 16 bits: the sign bit above the biased exponent, whose
  // bits are all set for infinities and NaN.
  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint16_t kMaxBiasedExponent = kExtendedFormat.maxField();
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << kExtendedFormat.fractionBits();

  // +0.
  constexpr Extended() = default;
  // The double's value, exactly (every double is an extended value).
  constexpr Extended(double value);  // NOLINT: widening is exact, as in C

  // The encoding as it is: sign, biased exponent (0 to 0x7FFF) and significand.
  // The integer bit is not fixed up: pass a canonical encoding.
  static constexpr Extended FromBits(bool negative, std::uint16_t biasedExponent,
                                     std::uint64_t significand) {
    return FromBits(static_cast<std::uint16_t>((negative ? kSignBit : 0) | biasedExponent),
                    significand);
  }
  // The same from the top 16 bits as they are stored: sign and biased exponent.
  static constexpr Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
    Extended e;
    e.signExponent_ = signAndExponent;
    e.significand_ = significand;
    return e;
  }
  // An integer, exactly (64 bits fit the significand).
  static Extended FromInteger(std::uint64_t magnitude, bool negative = false);
  static constexpr Extended Infinity(bool negative = false) {
    return FromBits(negative, kMaxBiasedExponent, kIntegerBit);
  }
  static constexpr Extended DefaultNaN() {
    return FromBits(true, kMaxBiasedExponent, kIntegerBit | kIntegerBit >> 1);
  }

  constexpr bool negative() const { return (signExponent_ & kSignBit) != 0; }
  constexpr std::uint16_t biasedExponent() const {
    return static_cast<std::uint16_t>(signExponent_ & kMaxBiasedExponent);
  }
  // The top 16 bits as they are stored: sign and biased exponent.
  constexpr std::uint16_t signAndExponent() const { return signExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  constexpr bool IsZero() const { return biasedExponent() == 0 && significand_ == 0; }
  constexpr bool IsFinite() const { return biasedExponent() != kMaxBiasedExponent; }
  constexpr bool IsInfinity() const { return !IsFinite() && significand_ == kIntegerBit; }
  constexpr bool IsNaN() const { return !IsFinite() && significand_ != kIntegerBit; }

  constexpr Extended Abs() const { return FromBits(false, biasedExponent(), significand_); }
  constexpr Extended operator-() const {
    return FromBits(!negative(), biasedExponent(), significand_);
  }

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);

  // Rounded once to the nearest float or double (ties to even), denormals
  // included; beyond the range, infinity. NaN gives a quiet NaN.
  float ToFloat() const;
  double ToDouble() const;
  explicit operator float() const { return ToFloat(); }
  explicit operator double() const { return ToDouble(); }

  // Compared by value: -0 == +0; NaN is unordered and unequal to everything.
  friend bool operator==(Extended a, Extended b);
  friend std::partial_ordering operator<=>(Extended a, Extended b);

  // Same encoding, bit for bit (tells -0 from +0, and NaNs apart).
  constexpr bool SameBits(Extended other) const {
    return signExponent_ == other.signExponent_ && significand_ == other.significand_;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

constexpr Extended::Extended(double value) {
  constexpr BinaryFormat kDouble = kDoubleFormat;
  // The double's fraction stands below the explicit integer bit.
  constexpr int kFractionShift = kExtendedFormat.fractionBits() - kDouble.fractionBits();
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kDouble.fractionBits()) - 1;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> (kDouble.fractionBits() + kDouble.exponentBits)) != 0;
  const auto field = static_cast<int>((bits >> kDouble.fractionBits()) &
                                      static_cast<std::uint64_t>(kDouble.maxField()));
  const std::uint64_t fraction = bits & kFractionMask;
  if (field == kDouble.maxField()) {  // infinities stay, NaNs stay quiet with their payload on top
    *this = FromBits(
        negative, kMaxBiasedExponent,
        fraction == 0 ? kIntegerBit : kIntegerBit | kIntegerBit >> 1 | fraction << kFractionShift);
  } else if (field == 0 && fraction == 0) {
    *this = FromBits(negative, 0, 0);
  } else if (field == 0) {  // a double denormal is a normal extended value
    const int shift = std::countl_zero(fraction);
    const int exponent = 1 - kDouble.bias - (shift - kFractionShift);
    *this =
        FromBits(negative, static_cast<std::uint16_t>(exponent + kExponentBias), fraction << shift);
  } else {
    *this = FromBits(negative, static_cast<std::uint16_t>(field - kDouble.bias + kExponentBias),
                     kIntegerBit | fraction << kFractionShift);
  }
}

}  // namespace core
