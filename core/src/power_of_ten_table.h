#pragma once

// Written by tools/power_of_ten_table.cpp from exact big-integer arithmetic;
// a test of the core checks that it still writes this file.

#include "uint128.h"

namespace core::detail {

// A positive value as s x 2^e with s in [2^127, 2^128).
struct WideValue {
  Uint128 s;
  int e;
};

// 10^(2^k) and 10^-(2^k), k = 0 to 12, rounded to 128 bits (to nearest):
// their products make every 10^t with |t| < 8192.
inline constexpr int kPowerSteps = 13;
inline constexpr WideValue kPowersOfTenUp[kPowerSteps] = {
    {Uint128(0xa000000000000000, 0x0000000000000000), -124},   // 10^1
    {Uint128(0xc800000000000000, 0x0000000000000000), -121},   // 10^2
    {Uint128(0x9c40000000000000, 0x0000000000000000), -114},   // 10^4
    {Uint128(0xbebc200000000000, 0x0000000000000000), -101},   // 10^8
    {Uint128(0x8e1bc9bf04000000, 0x0000000000000000), -74},    // 10^16
    {Uint128(0x9dc5ada82b70b59d, 0xf020000000000000), -21},    // 10^32
    {Uint128(0xc2781f49ffcfa6d5, 0x3cbf6b71c76b25fb), 85},     // 10^64
    {Uint128(0x93ba47c980e98cdf, 0xc66f336c36b10137), 298},    // 10^128
    {Uint128(0xaa7eebfb9df9de8d, 0xddbb901b98feeab8), 723},    // 10^256
    {Uint128(0xe319a0aea60e91c6, 0xcc655c54bc5058f9), 1573},   // 10^512
    {Uint128(0xc976758681750c17, 0x650d3d28f18b50ce), 3274},   // 10^1024
    {Uint128(0x9e8b3b5dc53d5de4, 0xa74d28ce329ace52), 6676},   // 10^2048
    {Uint128(0xc46052028a20979a, 0xc94c153f804a4a92), 13479},  // 10^4096
};
inline constexpr WideValue kPowersOfTenDown[kPowerSteps] = {
    {Uint128(0xcccccccccccccccc, 0xcccccccccccccccd), -131},    // 10^-1
    {Uint128(0xa3d70a3d70a3d70a, 0x3d70a3d70a3d70a4), -134},    // 10^-2
    {Uint128(0xd1b71758e219652b, 0xd3c36113404ea4a9), -141},    // 10^-4
    {Uint128(0xabcc77118461cefc, 0xfdc20d2b36ba7c3d), -154},    // 10^-8
    {Uint128(0xe69594bec44de15b, 0x4c2ebe687989a9b4), -181},    // 10^-16
    {Uint128(0xcfb11ead453994ba, 0x67de18eda5814af2), -234},    // 10^-32
    {Uint128(0xa87fea27a539e9a5, 0x3f2398d747b36224), -340},    // 10^-64
    {Uint128(0xddd0467c64bce4a0, 0xac7cb3f6d05ddbdf), -553},    // 10^-128
    {Uint128(0xc0314325637a1939, 0xfa911155fefb5309), -978},    // 10^-256
    {Uint128(0x9049ee32db23d21c, 0x7132d332e3f204d5), -1828},   // 10^-512
    {Uint128(0xa2a682a5da57c0bd, 0x87a601586bd3f699), -3529},   // 10^-1024
    {Uint128(0xceae534f34362de4, 0x492512d4f2ead2cc), -6931},   // 10^-2048
    {Uint128(0xa6dd04c8d2ce9fde, 0x2de38123a1c3cffc), -13734},  // 10^-4096
};

}  // namespace core::detail
