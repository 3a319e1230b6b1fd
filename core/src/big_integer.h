#pragma once

// A nonnegative integer of any size, for the exact decimal conversions that
// do not fit 128 bits: a decimal text's digits times a power of five, or a
// significand shifted thousands of bits. 32-bit limbs, least significant
// first, with 64-bit intermediates: plain portable code, the same everywhere.

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

#include "uint128.h"

namespace core::detail {

class BigInteger {
 public:
  BigInteger() = default;
  explicit BigInteger(std::uint64_t value);
  // The integer written by ASCII digits '0'-'9' (leading zeros allowed).
  //   FromDigits("0012") == BigInteger(12)
  static BigInteger FromDigits(std::string_view digits);

  bool IsZero() const { return limbs_.empty(); }
  // The number of significant bits; 0 for zero.
  int BitWidth() const;

  void MultiplyBy(std::uint32_t factor);
  // Times 5^exponent, exponent >= 0.
  void MultiplyByPowerOfFive(int exponent);
  void ShiftLeft(int bits);
  // this -= other; other must not be larger.
  void Subtract(const BigInteger& other);

  // The bits from `low` upwards, at most 128 of them: (this >> low) mod 2^128.
  Uint128 BitsFrom(int low) const;
  // Whether any bit below `low` is set.
  bool AnyBitBelow(int low) const;

  friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b);
  friend bool operator==(const BigInteger& a, const BigInteger& b) = default;

 private:
  void Trim();
  void ShiftRightOne();
  friend Uint128 DivideSmallQuotient(BigInteger& dividend, BigInteger divisor, int quotientBits);

  std::vector<std::uint32_t> limbs_;
};

// Divides with a quotient known to be below 2^quotientBits (at most 128):
// returns the quotient and leaves the remainder in `dividend`. Binary long
// division, so the work is quotientBits passes over the numbers.
Uint128 DivideSmallQuotient(BigInteger& dividend, BigInteger divisor, int quotientBits);

}  // namespace core::detail
