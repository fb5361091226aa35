// Hexadecimal and decimal text, file-extension replacement and rounding: the few
// formatting services the assembler needs, with exact, locale-free output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimtor {

// Longest text the digit writers below produce (16 hex digits or 20 decimal digits).
inline constexpr std::size_t kMaxNumberText = 24;

// Writes `value` in upper-case hex, zero-padded to at least `minDigits` (`out` holds at
// least max(minDigits, 16) characters), and returns the length. A negative value within
// 32 bits shows its 32-bit two's complement (-1 gives FFFFFFFF), because code words are
// 32-bit values in the listing.
std::size_t writeHexAny(char* out, std::int64_t value, int minDigits);

// Every listing row formats a two-digit address and a four-digit word: those take the
// short way.
inline std::size_t writeHex(char* out, std::int64_t value, int minDigits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (minDigits == 2 && value >= 0 && value <= 0xFF) {
    out[0] = kDigits[value >> 4];
    out[1] = kDigits[value & 0xF];
    return 2;
  }
  if (minDigits == 4 && value >= 0 && value <= 0xFFFF) {
    out[0] = kDigits[value >> 12];
    out[1] = kDigits[(value >> 8) & 0xF];
    out[2] = kDigits[(value >> 4) & 0xF];
    out[3] = kDigits[value & 0xF];
    return 4;
  }
  return writeHexAny(out, value, minDigits);
}

// Writes `value` in decimal without padding and returns the length.
std::size_t writeDecimal(char* out, std::int64_t value);

std::string IntToHex(std::int64_t value, int minDigits);
std::string IntToStr(std::int64_t value);

// Replaces the extension of the last path component (from its last '.') or appends
// `extension` when that component has none. Dots in directory names never count.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// Rounds to a whole number; an exact half goes away from zero, so 1.5 gives 2 and
// 2.5 gives 3. Only `digits` == 0 is used by the assembler.
double RoundTo(double value, int digits);

}  // namespace nimtor
