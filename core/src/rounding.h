#pragma once

// The one rounding step behind every operation of Extended and every
// conversion: an exact magnitude, given as an integer times a power of two
// (and whether anything nonzero lies below it), rounded once to the nearest
// value of a binary format, ties to even, with gradual underflow.

#include <algorithm>
#include <cstdint>

#include "core/binary_format.h"
#include "core/extended.h"
#include "uint128.h"

namespace core::detail {

// significand x 2^exponent.
struct UnpackedMagnitude {
  std::uint64_t significand;
  int exponent;
};

// The magnitude of a finite Extended; denormals have the scale of the
// smallest normal.
inline UnpackedMagnitude Unpack(Extended x) {
  const int field = x.biasedExponent();
  return {x.significand(),
          (field == 0 ? 1 : field) - kExtendedFormat.bias - kExtendedFormat.fractionBits()};
}

// A rounded magnitude: significand x 2^exponent with significand below
// 2^precision; significand 0 is zero and exponent above maxExponent is an
// overflow.
struct RoundedMagnitude {
  std::uint64_t significand;
  int exponent;
};

// Rounds (m + sticky x epsilon) x 2^exponent, m > 0, to the format: keeps the
// top `precision` bits, or fewer where the denormal grid cuts them, and rounds
// the rest to nearest, ties to even; `sticky` says that the exact value lies a
// little above m x 2^exponent, which breaks a tie upwards.
//   RoundMagnitude(3, 0, {1, ...}) rounds 3 = 11b to 4 (the tie goes to even 2 x 2^1)
constexpr RoundedMagnitude RoundMagnitude(Uint128 m, int exponent, BinaryFormat format,
                                          bool sticky = false) {
  const int width = BitWidth(m);
  const int target = std::max(exponent + width - format.precision, format.minExponent());
  const int shift = target - exponent;
  if (shift <= 0) return {(m << -shift).low(), target};  // exact: it fits
  if (shift > width) return {0, target};                 // below half of the last place
  Uint128 kept, rest;
  if (shift < 128) {
    kept = m >> shift;
    rest = m - (kept << shift);
  } else {
    rest = m;
  }
  const Uint128 half = Uint128(1) << (shift - 1);
  const bool odd = (kept.low() & 1) != 0;
  const bool up = rest > half || (rest == half && (sticky || odd));
  const std::uint64_t largest =
      format.precision == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << format.precision) - 1;
  if (up && kept.low() == largest) {
    // Rounded up to the next power of two, one bit beyond the precision.
    return {std::uint64_t{1} << (format.precision - 1), target + 1};
  }
  return {kept.low() + (up ? 1 : 0), target};
}

// The Extended nearest to (m + sticky x epsilon) x 2^exponent with the sign
// given; infinity beyond the range. m == 0 gives a zero of that sign.
inline Extended RoundToExtended(bool negative, Uint128 m, int exponent, bool sticky = false) {
  if (m == Uint128(0)) return Extended::FromBits(negative, 0, 0);
  const RoundedMagnitude r = RoundMagnitude(m, exponent, kExtendedFormat, sticky);
  if (r.exponent > kExtendedFormat.maxExponent()) return Extended::Infinity(negative);
  if ((r.significand & Extended::kIntegerBit) == 0) {  // a denormal or zero
    return Extended::FromBits(negative, 0, r.significand);
  }
  return Extended::FromBits(negative,
                            static_cast<std::uint16_t>(r.exponent + kExtendedFormat.fractionBits() +
                                                       kExtendedFormat.bias),
                            r.significand);
}

// The bits of the float (kSingleFormat) or double (kDoubleFormat) nearest to x.
inline std::uint64_t RoundToBinary(Extended x, BinaryFormat format) {
  const int fractionBits = format.fractionBits();
  const auto maxField = static_cast<std::uint64_t>(format.maxField());
  const std::uint64_t sign =
      x.negative() ? std::uint64_t{1} << (fractionBits + format.exponentBits) : 0;
  const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  if (x.IsNaN()) {  // quiet, with the top of the payload
    const std::uint64_t payload = (x.significand() << 1) >> (64 - fractionBits);
    return sign | maxField << fractionBits | std::uint64_t{1} << (fractionBits - 1) | payload;
  }
  if (x.IsInfinity()) return sign | maxField << fractionBits;
  if (x.IsZero()) return sign;
  const UnpackedMagnitude u = Unpack(x);
  const RoundedMagnitude r = RoundMagnitude(u.significand, u.exponent, format);
  if (r.exponent > format.maxExponent()) return sign | maxField << fractionBits;
  if (r.significand >> fractionBits == 0) return sign | r.significand;  // denormal or zero
  const auto field = static_cast<std::uint64_t>(r.exponent + fractionBits + format.bias);
  return sign | field << fractionBits | (r.significand & fractionMask);
}

}  // namespace core::detail
