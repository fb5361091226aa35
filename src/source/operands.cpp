// Operand parsers. parseNumber reads the token with letters folded rather than upper-
// casing it in place: the result is the same and the line stays untouched.
#include "source/operands.hpp"

#include "isa/isa.hpp"

#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

namespace nimtor {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Where `upperLetter` first stands in either case; find_first_of would call memchr on the
// two letters for every character.
std::size_t position(std::string_view token, char upperLetter) {
  for (std::size_t i = 0; i < token.size(); ++i)
    if (upper(token[i]) == upperLetter) return i;
  return std::string_view::npos;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int digitValue(char c, unsigned base) {
  const char u = upper(c);
  if (isDigit(u)) return u - '0';
  if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Skips white space and an optional sign; returns the index after them.
std::size_t skipSpaceAndSign(std::string_view token, bool& negative) {
  std::size_t i = 0;
  while (i < token.size() && isSpace(token[i])) ++i;
  negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  return i;
}

// Reads the longest run of digits from `i`; the magnitude saturates at 2^64 - 1.
// Returns where the digits end: `i` when there is none.
std::size_t readDigits(std::string_view token, std::size_t i, unsigned base,
                       std::uint64_t& magnitude) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  magnitude = 0;
  for (; i < token.size(); ++i) {
    const int d = digitValue(token[i], base);
    if (d < 0) break;
    if (magnitude > (kMax - static_cast<unsigned>(d)) / base) {
      magnitude = kMax;
    } else {
      magnitude = magnitude * base + static_cast<unsigned>(d);
    }
  }
  return i;
}

// The signed 64-bit value of a magnitude, saturating at the ends of the range.
std::int64_t applySign(std::uint64_t magnitude, bool negative) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (negative) {
    if (magnitude >= kLimit) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude >= kLimit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(magnitude);
}

std::int32_t low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::optional<std::int32_t> parseBinary(std::string_view digits) {
  std::uint32_t value = 0;  // bits shifted past bit 31 are lost
  for (char c : digits) {
    if (c != '0' && c != '1') return std::nullopt;
    value = value << 1 | static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::int32_t>(value);
}

ParsedNumber parseBased(std::string_view token, unsigned base) {
  bool negative = false;
  std::size_t i = skipSpaceAndSign(token, negative);
  if (base == 16 && i + 1 < token.size() && token[i] == '0' && upper(token[i + 1]) == 'X') {
    // The 0 of a prefix with no digit after it is the number itself.
    if (i + 2 >= token.size() || digitValue(token[i + 2], 16) < 0) return {0, {}, i + 1};
    i += 2;
  }
  std::uint64_t magnitude = 0;
  std::size_t end = readDigits(token, i, base, magnitude);
  if (end == i) return {-1, base == 16 ? "wrong hex format" : "wrong dec format", end};
  if (base == 16 && end < token.size() && upper(token[end]) == 'H') ++end;
  return {low32(applySign(magnitude, negative)), {}, end};
}

}  // namespace

ParsedNumber parseNumber(std::string_view token) {
  ParsedNumber result;
  if (const std::size_t b = position(token, 'B'); b != std::string_view::npos) {
    const std::optional<std::int32_t> value = parseBinary(token.substr(0, b));
    if (!value) return {-1, "wrong bin format", b + 1};
    result = {*value, {}, b + 1};
  } else {
    result = parseBased(token, position(token, 'H') != std::string_view::npos ? 16 : 10);
    if (!result.clean()) return result;
  }
  if (result.value > 0xFFFF) return {0xFFFF, "too big number", result.length};
  return result;
}

std::optional<unsigned> parseVariable(std::string_view token) {
  for (unsigned i = 0; i < std::size(kVariableNames); ++i)
    if (token == kVariableNames[i]) return i;
  return std::nullopt;
}

namespace {

// Where the decimal number that starts at `begin` ends: digits with an optional point,
// then an optional exponent; `begin` when there is no digit.
std::size_t timeEnd(std::string_view token, std::size_t begin) {
  std::size_t end = begin;
  const auto skipDigits = [&] {
    const std::size_t from = end;
    while (end < token.size() && isDigit(token[end])) ++end;
    return end > from;
  };
  bool digits = skipDigits();
  if (end < token.size() && token[end] == '.') {
    ++end;
    digits = skipDigits() || digits;
  }
  if (!digits) return begin;
  if (end < token.size() && (token[end] == 'e' || token[end] == 'E')) {
    const std::size_t mantissaEnd = end++;
    if (end < token.size() && (token[end] == '+' || token[end] == '-')) ++end;
    if (!skipDigits()) end = mantissaEnd;  // an exponent without digits is not read
  }
  return end;
}

}  // namespace

std::optional<ParsedTime> parseTime(std::string_view token) {
  bool negative = false;
  const std::size_t begin = skipSpaceAndSign(token, negative);
  // Only decimal text is a time: no hexadecimal floats, infinities or NaNs reach strtof.
  const std::size_t end = timeEnd(token, begin);
  if (end == begin) return std::nullopt;
  // strtof rounds correctly to the nearest float, gives infinity above the range and
  // zero or a subnormal below it, in the C locale every program starts in.
  const std::string text(token.substr(begin, end - begin));
  const float value = std::strtof(text.c_str(), nullptr);
  return ParsedTime{negative ? -value : value, end};
}

std::optional<ParsedDecimal> parseDecimal(std::string_view token) {
  bool negative = false;
  const std::size_t i = skipSpaceAndSign(token, negative);
  std::uint64_t magnitude = 0;
  const std::size_t end = readDigits(token, i, 10, magnitude);
  if (end == i) return std::nullopt;
  return ParsedDecimal{applySign(magnitude, negative), end};
}

}  // namespace nimtor
