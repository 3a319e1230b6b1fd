#pragma once

// The powers of five and ten that the exact conversions use, worked out by
// the compiler: each table once, for every part of the core.

#include <array>
#include <cstddef>

#include "uint128.h"

namespace core::detail {

template <std::size_t N>
constexpr std::array<Uint128, N> Powers(std::uint64_t base) {
  std::array<Uint128, N> powers{};
  Uint128 power = 1;
  for (Uint128& p : powers) {
    p = power;
    power = power * base;
  }
  return powers;
}

// 5^0 to 5^55, the largest below 2^128.
inline constexpr auto kPowersOfFive = Powers<56>(5);
// 10^0 to 10^38, the largest below 2^128.
inline constexpr auto kPowersOfTen = Powers<39>(10);

}  // namespace core::detail
