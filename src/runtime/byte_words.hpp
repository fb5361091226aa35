// Eight bytes of a text handled at once in a 64-bit word, byte i in bits 8i to 8i+7.
#pragma once

#include <cstdint>

namespace nimtor {

inline constexpr std::uint64_t kByteOnes = 0x0101'0101'0101'0101u;
inline constexpr std::uint64_t kByteHighBits = kByteOnes * 0x80;

// The high bit of each byte of `word` equal to `c`. Only the lowest flag is exact: a byte
// above an equal one may be flagged falsely.
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char c) {
  const std::uint64_t v = word ^ (kByteOnes * c);
  return (v - kByteOnes) & ~v & kByteHighBits;
}

}  // namespace nimtor
