// Digit writers behind IntToHex and IntToStr; they work on a caller's buffer so the
// listing can format numbers without allocating.
#include "runtime/text.hpp"

#include <cmath>
#include <limits>

namespace nimtor {

std::size_t writeHex(char* out, std::int64_t value, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  if (value < 0 && value >= std::numeric_limits<std::int32_t>::min()) bits &= 0xFFFF'FFFFu;
  char reversed[16];
  std::size_t n = 0;
  do {
    reversed[n++] = kDigits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  std::size_t length = 0;
  for (int pad = minDigits - static_cast<int>(n); pad > 0; --pad) out[length++] = '0';
  while (n > 0) out[length++] = reversed[--n];
  return length;
}

std::size_t writeDecimal(char* out, std::int64_t value) {
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  char reversed[20];
  std::size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = reversed[--n];
  return length;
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
