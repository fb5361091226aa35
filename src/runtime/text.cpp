// Digit writers behind IntToHex and IntToStr; they work on a caller's buffer so the
// listing can format numbers without allocating.
#include "runtime/text.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace nimtor {

std::size_t writeHexAny(char* out, std::int64_t value, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  if (value < 0 && value >= std::numeric_limits<std::int32_t>::min()) bits &= 0xFFFF'FFFFu;
  const int needed = bits == 0 ? 1 : static_cast<int>((std::bit_width(bits) + 3) / 4);
  const int width = needed > minDigits ? needed : minDigits;
  for (int i = width - 1; i >= 0; --i) {
    out[i] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  return static_cast<std::size_t>(width);
}

std::size_t writeDecimal(char* out, std::int64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t length = 1;
  for (std::uint64_t limit = 10; length < 20 && magnitude >= limit; limit *= 10) ++length;
  std::size_t sign = 0;
  if (value < 0) out[sign++] = '-';
  char* p = out + sign + length;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return sign + length;
}

std::string IntToHex(std::int64_t value, int minDigits) {
  char buffer[kMaxNumberText + 64];
  const int digits = minDigits > 64 ? 64 : minDigits;
  return std::string(buffer, writeHex(buffer, value, digits));
}

std::string IntToStr(std::int64_t value) {
  char buffer[kMaxNumberText];
  return std::string(buffer, writeDecimal(buffer, value));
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

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  std::size_t end = path.size();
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

double RoundTo(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

}  // namespace nimtor
