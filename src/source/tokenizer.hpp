// Splits one line at commas, spaces and tabs; no other character separates tokens
// (";", ":", CR and NUL are ordinary characters). Tokens are views into the line, so
// the line itself is never changed and serves as its own listing echo.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "runtime/byte_words.hpp"

namespace nimtor {

class Tokenizer {
 public:
  Tokenizer() = default;
  explicit Tokenizer(std::string_view line) : rest_(line) {}

  std::optional<std::string_view> next() {
    const char* p = rest_.data();
    const char* end = p + rest_.size();
    // Indentation by spaces goes eight at a time.
    while (end - p >= 8 && load(p) == kSpaces) p += 8;
    while (p != end && isDelimiter(*p)) ++p;
    if (p == end) {
      rest_ = {};
      return std::nullopt;
    }
    const char* begin = p;
    if constexpr (std::endian::native == std::endian::little) {
      for (; end - p >= 8; p += 8) {
        if (const std::uint64_t found = delimiters(load(p)); found != 0) {
          p += std::countr_zero(found) / 8;
          return take(begin, p, end);
        }
      }
    }
    while (p != end && !isDelimiter(*p)) ++p;
    return take(begin, p, end);
  }

 private:
  static constexpr std::uint64_t kSpaces = kByteOnes * ' ';

  static std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  // The high bit of every byte of `word` that is a delimiter. Bytes above the first
  // delimiter may be flagged falsely; the first flag is always exact.
  static constexpr std::uint64_t delimiters(std::uint64_t word) {
    return bytesEqualTo(word, ' ') | bytesEqualTo(word, ',') | bytesEqualTo(word, '\t');
  }

  std::optional<std::string_view> take(const char* begin, const char* p, const char* end) {
    rest_ = std::string_view(p, static_cast<std::size_t>(end - p));
    return std::string_view(begin, static_cast<std::size_t>(p - begin));
  }

  static constexpr bool isDelimiter(char c) {
    // Above ',' no character is a delimiter: one comparison settles most characters.
    return static_cast<unsigned char>(c) <= ',' && (c == ',' || c == ' ' || c == '\t');
  }
  std::string_view rest_;
};

}  // namespace nimtor
