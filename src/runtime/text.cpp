// Digits without locale or allocation beyond the text they append to.
#include "runtime/text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace nimtor {

void appendHex(std::string& out, std::int64_t value, int minDigits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint64_t>(value);
  // Dropping the sign extension turns -1 into eight digits; anything below the 32-bit minimum
  // keeps all sixteen.
  if (value < 0 && value >= std::numeric_limits<std::int32_t>::min()) bits &= 0xFFFF'FFFFu;
  char text[16];
  int digits = 0;
  // Digits come out lowest first, so they fill the array from its end. Testing after the step
  // gives zero its one digit.
  do {
    text[15 - digits++] = kDigits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  if (minDigits > digits) out.append(static_cast<std::size_t>(minDigits - digits), '0');
  out.append(text + 16 - digits, static_cast<std::size_t>(digits));
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string intToHex(std::int64_t value, int minDigits) {
  std::string text;
  appendHex(text, value, minDigits);
  return text;
}

void appendDecimal(std::string& out, std::int64_t value) {
  // The longest value takes 20 characters, sign included, so the conversion cannot run out of
  // room.
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
}

std::string intToStr(std::int64_t value) {
  std::string text;
  appendDecimal(text, value);
  return text;
}

namespace {
bool endsComponent(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}
}  // namespace

std::string changeFileExt(std::string_view path, std::string_view extension) {
  std::size_t end = path.size();
  // Searching backwards, a separator met before any dot means there is no extension: "a.b/c" with
  // ".lst" gives "a.b/c.lst". Counting i one past the character lets the unsigned index stop at 0.
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (endsComponent(c)) break;
    if (c == '.') {
      end = i - 1;
      break;
    }
  }
  std::string result(path.substr(0, end));
  result += extension;
  return result;
}

double roundTo(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  // For example, 1.25 to one digit scales to 12.5, rounds to 13 and gives 1.3.
  return std::round(value * scale) / scale;
}

}  // namespace nimtor
