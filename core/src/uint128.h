#pragma once

// An unsigned 128-bit integer for the core's exact arithmetic: the compiler's
// own where it has one (GCC and Clang on 64-bit targets, wasm32 too), and two
// 64-bit halves elsewhere (MSVC), so the results are the same everywhere.
// Only what the core needs: full 64 x 64 products, shifts, sums, differences,
// comparisons and DivMod. Overflow wraps, as for unsigned.
// KL_PORTABLE_UINT128 forces the two-halves version, to test it on x86-64.

#include <bit>
#include <cassert>
#include <cstdint>

namespace core::detail {

struct QuotientAndRemainder;

#if defined(__SIZEOF_INT128__) && !defined(KL_PORTABLE_UINT128)

class Uint128 {
 public:
  constexpr Uint128() = default;
  constexpr Uint128(std::uint64_t low) : value_(low) {}  // NOLINT: widening is exact
  constexpr Uint128(std::uint64_t high, std::uint64_t low)
      : value_(static_cast<Native>(high) << 64 | low) {}

  constexpr std::uint64_t high() const { return static_cast<std::uint64_t>(value_ >> 64); }
  constexpr std::uint64_t low() const { return static_cast<std::uint64_t>(value_); }

  static constexpr Uint128 Product(std::uint64_t a, std::uint64_t b) {
    return FromNative(static_cast<Native>(a) * b);
  }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    return FromNative(a.value_ + b.value_);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return FromNative(a.value_ - b.value_);
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
    return FromNative(a.value_ * b.value_);
  }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
    return FromNative(a.value_ | b.value_);
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) {
    return FromNative(a.value_ & b.value_);
  }
  // Shifts by 0 to 127 bits.
  friend constexpr Uint128 operator<<(Uint128 a, int n) { return FromNative(a.value_ << n); }
  friend constexpr Uint128 operator>>(Uint128 a, int n) { return FromNative(a.value_ >> n); }
  friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
  friend constexpr auto operator<=>(Uint128 a, Uint128 b) { return a.value_ <=> b.value_; }
  // Reaches the native value.
  friend constexpr QuotientAndRemainder DivMod(Uint128 a, Uint128 b);

 private:
  __extension__ using Native = unsigned __int128;
  static constexpr Uint128 FromNative(Native n) {
    Uint128 out;
    out.value_ = n;
    return out;
  }
  Native value_ = 0;
};

#else

class Uint128 {
 public:
  constexpr Uint128() = default;
  constexpr Uint128(std::uint64_t low) : low_(low) {}  // NOLINT: widening is exact
  constexpr Uint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }

  // Schoolbook on 32-bit halves.
  static constexpr Uint128 Product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFF'FFFF;
    const std::uint64_t aLow = a & kHalf, aHigh = a >> 32, bLow = b & kHalf, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
  }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
    const Uint128 low = Product(a.low_, b.low_);
    return {low.high_ + a.low_ * b.high_ + a.high_ * b.low_, low.low_};
  }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr Uint128 operator<<(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.low_ << (n - 64), 0};
    return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
  }
  friend constexpr Uint128 operator>>(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {0, a.high_ >> (n - 64)};
    return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
  }
  friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
  friend constexpr auto operator<=>(Uint128 a, Uint128 b) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#endif

struct QuotientAndRemainder {
  Uint128 quotient;
  Uint128 remainder;
};

// a / b and a mod b, b nonzero.
constexpr QuotientAndRemainder DivMod(Uint128 a, Uint128 b) {
  assert(b != Uint128(0));
#if defined(__SIZEOF_INT128__) && !defined(KL_PORTABLE_UINT128)
  // One division: the compilers call a library function for each of / and %.
  const auto quotient = a.value_ / b.value_;
  return {Uint128::FromNative(quotient), Uint128::FromNative(a.value_ - quotient * b.value_)};
#else
  // Restoring division, a bit at a time: slow, but only MSVC takes it.
  Uint128 quotient, rest;
  for (int bit = 127; bit >= 0; --bit) {
    rest = rest << 1 | ((a >> bit) & Uint128(1));
    if (rest >= b) {
      rest = rest - b;
      quotient = quotient | (Uint128(1) << bit);
    }
  }
  return {quotient, rest};
#endif
}

// The number of significant bits: 0 for 0, 128 for 2^127 and above.
constexpr int BitWidth(Uint128 n) {
  return n.high() != 0 ? 64 + static_cast<int>(std::bit_width(n.high()))
                       : static_cast<int>(std::bit_width(n.low()));
}

}  // namespace core::detail
