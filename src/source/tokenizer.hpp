// Splits one line at commas, spaces and tabs; no other character separates tokens
// (";", ":", CR and NUL are ordinary characters). Tokens are views into the line, so the
// line itself is never changed and serves as its own listing echo.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace nimtor {

class Tokenizer {
 public:
  Tokenizer() = default;
  explicit Tokenizer(std::string_view line) : rest_(line) {}

  std::optional<std::string_view> next() {
    constexpr std::string_view kDelimiters = ", \t";
    const std::size_t begin = rest_.find_first_not_of(kDelimiters);
    if (begin == std::string_view::npos) {
      rest_ = {};
      return std::nullopt;
    }
    rest_.remove_prefix(begin);
    const std::size_t end = std::min(rest_.find_first_of(kDelimiters), rest_.size());
    const std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return token;
  }

 private:
  std::string_view rest_;
};

// ";" opens a comment only where a statement could start: as a line's first token or
// right after a label. Behind a mnemonic it is an operand like any other.
inline bool isComment(std::string_view token) {
  return !token.empty() && token.front() == ';';
}

}  // namespace nimtor
