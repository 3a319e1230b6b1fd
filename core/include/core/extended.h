#pragma once

#include <bit>
#include <compare>
#include <cstdint>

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
// significand 0xC000000000000000). NaN operands are outside the contract.
//   Extended(0.5) - Extended(0.25) == Extended(0.25)
//   Extended::FromInteger(3) * Extended(0.5) == Extended(1.5)
//   Extended::FromBits(false, 1, 1ull << 63) is the smallest normal, 2^-16382
class Extended {
 public:
  static constexpr int kExponentBias = 16383;
  static constexpr std::uint16_t kMaxBiasedExponent = 0x7FFF;  // infinities and NaN
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  // +0.
  constexpr Extended() = default;
  // The double's value, exactly (every double is an extended value).
  constexpr Extended(double value);  // NOLINT: widening is exact, as in C

  // The encoding as it is: sign, biased exponent (0 to 0x7FFF) and significand.
  // The integer bit is not fixed up: pass a canonical encoding.
  static constexpr Extended FromBits(bool negative, std::uint16_t biasedExponent,
                                     std::uint64_t significand) {
    Extended e;
    e.signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | biasedExponent);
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

  constexpr bool negative() const { return (signExponent_ & 0x8000u) != 0; }
  constexpr std::uint16_t biasedExponent() const {
    return static_cast<std::uint16_t>(signExponent_ & 0x7FFFu);
  }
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
  constexpr int kDoubleFractionBits = 52;
  constexpr int kDoubleBias = 1023;
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kDoubleFractionBits) - 1;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto field = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
  const std::uint64_t fraction = bits & kFractionMask;
  if (field == 0x7FF) {  // infinities stay, NaNs stay quiet with their payload on top
    *this = FromBits(negative, kMaxBiasedExponent,
                     fraction == 0 ? kIntegerBit : kIntegerBit | kIntegerBit >> 1 | fraction << 11);
  } else if (field == 0 && fraction == 0) {
    *this = FromBits(negative, 0, 0);
  } else if (field == 0) {  // a double denormal is a normal extended value
    const int shift = std::countl_zero(fraction);
    const int exponent = 1 - kDoubleBias - (shift - 11);
    *this =
        FromBits(negative, static_cast<std::uint16_t>(exponent + kExponentBias), fraction << shift);
  } else {
    *this = FromBits(negative, static_cast<std::uint16_t>(field - kDoubleBias + kExponentBias),
                     kIntegerBit | fraction << 11);
  }
}

}  // namespace core
