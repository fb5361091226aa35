// Operand parsers: numbers (binary with a B anywhere, hexadecimal with an H anywhere,
// decimal otherwise), engine variables, times in seconds and signed increments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nimtor {

// A literal's value and the fault found reading it, if any. The value lies in 0..65535
// when usable; above 65535 it is clamped with "too big number"; an unreadable literal
// gives -1 with a format fault; another negative value, without a fault, comes from a
// signed literal or one whose low 32 bits read as negative.
struct ParsedNumber {
  std::int32_t value = 0;
  std::string_view fault;  // a literal message, empty when the literal read cleanly
  // How much of the token the literal takes (with a B or H suffix right after its
  // digits); the rest is ignored. 0 where there is no number.
  std::size_t length = 0;
  bool clean() const { return fault.empty(); }
};
ParsedNumber parseNumber(std::string_view token);

// 0..3 for exactly "ra".."rd".
std::optional<unsigned> parseVariable(std::string_view token);

// Reads a time as a C "%f" conversion restricted to decimal text: optional white
// space, sign, digits with an optional point, optional exponent; the rest is ignored.
// The value is the single-precision float nearest the decimal text. No number: empty.
struct ParsedTime {
  float seconds = 0;
  std::size_t length = 0;  // of the text read; the rest of the token is ignored
};
std::optional<ParsedTime> parseTime(std::string_view token);

// Reads a signed decimal integer as "%d" does (optional white space, sign, digits; the
// rest is ignored). A value beyond 64 bits saturates, so it is never mistaken for a
// small one. No number: empty.
struct ParsedDecimal {
  std::int64_t value = 0;
  std::size_t length = 0;
};
std::optional<ParsedDecimal> parseDecimal(std::string_view token);

}  // namespace nimtor
