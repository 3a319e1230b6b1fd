#pragma once

// Conversions between Extended and the compiler's long double, only where that
// is the x87 format (GCC and Clang on x86 and x86-64, MinGW too): the same ten
// bytes, so both directions are exact. The core itself never uses them; tests
// check Extended against the hardware and against MPFR through them.

#include <cfloat>

#include "core/extended.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define KL_HAS_X87_LONG_DOUBLE 1

#include <cstdint>
#include <cstring>

namespace core {

// The x87 layout in memory: the significand, then sign and biased exponent.
inline long double ToX87(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t signExponent = x.signAndExponent();
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &signExponent, sizeof signExponent);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended FromX87(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signExponent, bytes + sizeof significand, sizeof signExponent);
  return Extended::FromBits(signExponent, significand);
}

}  // namespace core

#endif
