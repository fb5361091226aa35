// Hexadecimal and decimal text, file-extension replacement and rounding: the few
// formatting services the assembler needs, with exact, locale-free output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimtor {

// Upper-case hex, zero-padded to at least `minDigits`. A negative value within 32 bits
// shows its 32-bit two's complement (-1 gives FFFFFFFF): the listing shows code words as
// 32-bit values.
std::string intToHex(std::int64_t value, int minDigits);
void appendHex(std::string& out, std::int64_t value, int minDigits);

std::string intToStr(std::int64_t value);
void appendDecimal(std::string& out, std::int64_t value);

// "text" in double quotes, as messages name a token.
std::string quoted(std::string_view text);

// Replaces the extension of the last path component (from its last '.') or appends
// `extension` when that component has none. Dots in directory names never count.
std::string changeFileExt(std::string_view path, std::string_view extension);

// Rounds to `digits` decimals; an exact half goes away from zero, so 1.5 gives 2 and
// 2.5 gives 3.
double roundTo(double value, int digits);

}  // namespace nimtor
