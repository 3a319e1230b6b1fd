/*
 * Does exact arithmetic on nonnegative integers held as 32-bit limbs, least significant first.
 * Zero is the empty vector and the top limb is never zero, and comparison, width and the zero test
 * all rely on that. Operations that can clear high limbs therefore end in Trim. Callers build a
 * number from digits or a machine word, scale it by powers of five and two, then read a window of
 * bits or divide.
 */
#include "big_integer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

#include "powers.h"

namespace core::detail {
namespace {

constexpr int kLimbBits = 32;
// The most decimal digits, and the largest power of five, that fit a limb.
constexpr int kDigitsPerLimb = 9;
constexpr int kFivesPerLimb = 13;

// Valid up to kFivesPerLimb; 5^14 exceeds 2^32 and the cast would drop its high bits.
constexpr std::uint32_t PowerOfFive(int exponent) {
  return static_cast<std::uint32_t>(kPowersOfFive[static_cast<std::size_t>(exponent)].low());
}
static_assert(PowerOfFive(kFivesPerLimb) == 1'220'703'125);

}  // namespace

BigInteger::BigInteger(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= kLimbBits;
  }
}

BigInteger BigInteger::FromDigits(std::string_view digits) {
  BigInteger n;
  n.limbs_.reserve(digits.size() / kDigitsPerLimb + 1);
  std::size_t i = 0;
  // The first chunk takes the odd digits, so the rest are whole limbs' worth.
  std::size_t chunk = digits.size() % kDigitsPerLimb;
  // Twenty digits go as 2, 9, 9 and eighteen as 9, 9. Empty text skips the loop and gives zero.
  if (chunk == 0) chunk = kDigitsPerLimb;
  while (i < digits.size()) {
    std::uint32_t value = 0;
    std::uint32_t scale = 1;
    for (std::size_t j = 0; j < chunk; ++j) {
      value = value * 10 + static_cast<std::uint32_t>(digits[i + j] - '0');
      scale *= 10;
    }
    // Leading zeros leave n empty, since multiplying no limbs adds none.
    n.MultiplyBy(scale);
    if (value != 0) {
      // Add the chunk: n was just multiplied, so the carry runs short.
      std::uint64_t carry = value;
      for (std::size_t k = 0; carry != 0; ++k) {
        if (k == n.limbs_.size()) n.limbs_.push_back(0);
        carry += n.limbs_[k];
        n.limbs_[k] = static_cast<std::uint32_t>(carry);
        carry >>= kLimbBits;
      }
    }
    i += chunk;
    chunk = kDigitsPerLimb;
  }
  return n;
}

int BigInteger::BitWidth() const {
  if (limbs_.empty()) return 0;
  return static_cast<int>(limbs_.size() - 1) * kLimbBits +
         static_cast<int>(std::bit_width(limbs_.back()));
}

void BigInteger::MultiplyBy(std::uint32_t factor) {
  std::uint64_t carry = 0;
  // The sum cannot overflow: (2^32 - 1)^2 plus a carry below 2^32 stays under 2^64.
  for (std::uint32_t& limb : limbs_) {
    carry += static_cast<std::uint64_t>(limb) * factor;
    limb = static_cast<std::uint32_t>(carry);
    carry >>= kLimbBits;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  Trim();
}

void BigInteger::MultiplyByPowerOfFive(int exponent) {
  assert(exponent >= 0);
  for (; exponent >= kFivesPerLimb; exponent -= kFivesPerLimb) {
    MultiplyBy(PowerOfFive(kFivesPerLimb));
  }
  if (exponent > 0) MultiplyBy(PowerOfFive(exponent));
}

void BigInteger::ShiftLeft(int bits) {
  assert(bits >= 0);
  // Zero must stay empty; inserting low limbs would give it zero top limbs.
  if (limbs_.empty() || bits == 0) return;
  const auto whole = static_cast<std::size_t>(bits / kLimbBits);
  const int part = bits % kLimbBits;
  // With part 0 the carry shift would be by 32, the full limb width, which is undefined.
  if (part != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (kLimbBits - part);
      limb = limb << part | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0);
}

void BigInteger::ShiftRightOne() {
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    // Going upwards reads the next limb before it is itself shifted.
    const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (kLimbBits - 1) : 0;
    limbs_[i] = limbs_[i] >> 1 | high;
  }
  Trim();
}

void BigInteger::Subtract(const BigInteger& other) {
  assert(*this >= other);
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow;
    if (i < other.limbs_.size()) difference -= other.limbs_[i];
    // A negative difference borrows 2^32 from the next limb: 0 - 1 stores 0xFFFFFFFF with borrow
    // 1.
    borrow = difference < 0 ? 1 : 0;
    limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << kLimbBits));
  }
  Trim();
}

Uint128 BigInteger::BitsFrom(int low) const {
  assert(low >= 0);
  Uint128 bits;
  const auto first = static_cast<std::size_t>(low / kLimbBits);
  const int part = low % kLimbBits;
  // Five limbs cover the 128 bits whatever the offset inside the first.
  for (std::size_t k = 0; k < 5 && first + k < limbs_.size(); ++k) {
    const Uint128 limb(limbs_[first + k]);
    // For low = 40 the limbs land at -8, 24, 56, 88 and 120. With an aligned low the fifth would
    // land at 128, so the loop stops there.
    const int position = static_cast<int>(k) * kLimbBits - part;
    if (position >= 128) break;
    bits = bits | (position >= 0 ? limb << position : limb >> -position);
  }
  return bits;
}

bool BigInteger::AnyBitBelow(int low) const {
  const auto whole = std::min(static_cast<std::size_t>(low / kLimbBits), limbs_.size());
  for (std::size_t i = 0; i < whole; ++i) {
    if (limbs_[i] != 0) return true;
  }
  const int part = low % kLimbBits;
  return part != 0 && whole < limbs_.size() &&
         (limbs_[whole] & ((std::uint32_t{1} << part) - 1)) != 0;
}

void BigInteger::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
  // More limbs means larger only because top limbs are nonzero.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  }
  return std::strong_ordering::equal;
}

Uint128 DivideSmallQuotient(BigInteger& dividend, BigInteger divisor, int quotientBits) {
  assert(!divisor.IsZero() && quotientBits >= 1 && quotientBits <= 128);
  // Tries divisor multiples from the highest quotient bit down. For 13 / 3 with 3 bits: 12 fits
  // and leaves 1, then 6 and 3 do not, so the quotient is 4 and the remainder 1.
  divisor.ShiftLeft(quotientBits - 1);
  Uint128 quotient;
  for (int bit = quotientBits - 1; bit >= 0; --bit) {
    if (dividend >= divisor) {
      dividend.Subtract(divisor);
      quotient = quotient | Uint128(1) << bit;
    }
    // Each halving is exact, as it only undoes the shift above.
    if (bit > 0) divisor.ShiftRightOne();
  }
  return quotient;
}

}  // namespace core::detail
