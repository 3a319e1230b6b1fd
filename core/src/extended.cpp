#include "core/extended.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>

#include "rounding.h"
#include "uint128.h"

namespace core {
namespace {

using detail::Uint128;
using detail::Unpack;
using detail::UnpackedMagnitude;

// Guard bits kept below the larger operand's last bit when aligning a sum:
// far more than the two a correct rounding needs, and the sum still fits.
constexpr int kSumGuardBits = 62;

// Orders magnitudes: the encoding's exponent and significand, read as one
// unsigned number, grow with the magnitude (denormals included).
bool LessInMagnitude(Extended a, Extended b) {
  return a.biasedExponent() != b.biasedExponent() ? a.biasedExponent() < b.biasedExponent()
                                                  : a.significand() < b.significand();
}

// The sum of two finite values, exactly rounded.
Extended FiniteSum(Extended a, Extended b) {
  if (LessInMagnitude(a, b)) std::swap(a, b);
  if (b.IsZero()) {
    // x + 0 is x, but -0 + +0 is +0.
    if (a.IsZero()) return Extended::FromBits(a.negative() && b.negative(), 0, 0);
    return a;
  }
  const UnpackedMagnitude larger = Unpack(a);
  const UnpackedMagnitude smaller = Unpack(b);
  const int distance = larger.exponent - smaller.exponent;
  const Uint128 big = Uint128(larger.significand) << kSumGuardBits;
  Uint128 little;
  if (distance <= kSumGuardBits) {
    little = Uint128(smaller.significand) << (kSumGuardBits - distance);
  } else {
    // Only whether anything was shifted out matters below the guard bits; it
    // is kept as a set lowest bit, which keeps the rounding of the sum exact.
    const int shift = distance - kSumGuardBits;
    const std::uint64_t kept = shift >= 64 ? 0 : smaller.significand >> shift;
    const bool lost = shift >= 64 || (smaller.significand & ((std::uint64_t{1} << shift) - 1)) != 0;
    little = Uint128(lost ? kept | 1 : kept);
  }
  const int exponent = larger.exponent - kSumGuardBits;
  if (a.negative() == b.negative()) {
    return detail::RoundToExtended(a.negative(), big + little, exponent);
  }
  const Uint128 difference = big - little;
  if (difference == Uint128(0)) return Extended();  // exact cancellation gives +0
  return detail::RoundToExtended(a.negative(), difference, exponent);
}

}  // namespace

Extended Extended::FromInteger(std::uint64_t magnitude, bool negative) {
  if (magnitude == 0) return FromBits(negative, 0, 0);
  return detail::RoundToExtended(negative, Uint128(magnitude), 0);
}

Extended operator+(Extended a, Extended b) {
  if (a.IsNaN()) return a;
  if (b.IsNaN()) return b;
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsInfinity() && b.IsInfinity() && a.negative() != b.negative()) {
      return Extended::DefaultNaN();
    }
    return a.IsInfinity() ? a : b;
  }
  return FiniteSum(a, b);
}

Extended operator-(Extended a, Extended b) { return a + -b; }

Extended operator*(Extended a, Extended b) {
  if (a.IsNaN()) return a;
  if (b.IsNaN()) return b;
  const bool negative = a.negative() != b.negative();
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsZero() || b.IsZero()) return Extended::DefaultNaN();
    return Extended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Extended::FromBits(negative, 0, 0);
  const UnpackedMagnitude x = Unpack(a);
  const UnpackedMagnitude y = Unpack(b);
  return detail::RoundToExtended(negative, Uint128::Product(x.significand, y.significand),
                                 x.exponent + y.exponent);
}

float Extended::ToFloat() const {
  return std::bit_cast<float>(
      static_cast<std::uint32_t>(detail::RoundToBinary(*this, kSingleFormat)));
}

double Extended::ToDouble() const {
  return std::bit_cast<double>(detail::RoundToBinary(*this, kDoubleFormat));
}

bool operator==(Extended a, Extended b) {
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return true;
  return a.SameBits(b);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
  if (a == b) return std::partial_ordering::equivalent;
  if (a.negative() != b.negative()) {
    return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  const bool smaller = LessInMagnitude(a, b) != a.negative();
  return smaller ? std::partial_ordering::less : std::partial_ordering::greater;
}

}  // namespace core
