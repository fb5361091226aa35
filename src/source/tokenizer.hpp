// Splits one line at commas, spaces and tabs; no other character separates tokens
// (";", ":", CR and NUL are ordinary characters). Tokens are views into the line, so
// the line itself is never changed and serves as its own listing echo.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace nimtor {

class Tokenizer {
 public:
  Tokenizer() = default;
  explicit Tokenizer(std::string_view line) : rest_(line) {}

  std::optional<std::string_view> next() {
    const char* p = rest_.data();
    const char* end = p + rest_.size();
    while (p != end && isDelimiter(*p)) ++p;
    if (p == end) {
      rest_ = {};
      return std::nullopt;
    }
    const char* begin = p;
    while (p != end && !isDelimiter(*p)) ++p;
    rest_ = std::string_view(p, static_cast<std::size_t>(end - p));
    return std::string_view(begin, static_cast<std::size_t>(p - begin));
  }

 private:
  static constexpr bool isDelimiter(char c) {
    // Above ',' no character is a delimiter: one comparison settles most characters.
    return static_cast<unsigned char>(c) <= ',' && (c == ',' || c == ' ' || c == '\t');
  }
  std::string_view rest_;
};

}  // namespace nimtor
