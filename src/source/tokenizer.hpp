// Splits one line at commas, spaces and tabs; no other character separates tokens
// (";", ":", CR and NUL are ordinary characters). Tokens are views into the line, so the
// line itself is never changed and serves as its own listing echo.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace nimtor {

class Tokenizer {
 public:
  Tokenizer() = default;
  explicit Tokenizer(std::string_view line) : rest_(line) {}

  std::optional<std::string_view> next() {
    std::size_t begin = 0;
    while (begin < rest_.size() && isDelimiter(rest_[begin])) ++begin;
    if (begin == rest_.size()) {
      rest_.remove_prefix(begin);  // an empty view that still points into the line
      return std::nullopt;
    }
    std::size_t end = begin;
    while (end < rest_.size() && !isDelimiter(rest_[end])) ++end;
    const std::string_view token = rest_.substr(begin, end - begin);
    rest_.remove_prefix(end);
    return token;
  }

  // The part of the line not yet split.
  std::string_view rest() const { return rest_; }

 private:
  // One table lookup a character: find_first_of would call memchr on the delimiters for
  // every character, and this runs over every byte of the source twice.
  static constexpr std::array<bool, 256> kDelimiters = [] {
    std::array<bool, 256> table{};
    table[','] = table[' '] = table['\t'] = true;
    return table;
  }();
  static constexpr bool isDelimiter(char c) { return kDelimiters[static_cast<unsigned char>(c)]; }

  std::string_view rest_;
};

// ";" opens a comment only where a statement could start: as a line's first token or
// right after a label. Behind a mnemonic it is an operand like any other.
inline bool isComment(std::string_view token) {
  return !token.empty() && token.front() == ';';
}

}  // namespace nimtor
