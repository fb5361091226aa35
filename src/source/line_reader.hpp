// Splits a source text into the lines the passes see: a line ends at LF and a CR just
// before that LF is dropped (other CRs stay in the line); a Ctrl-Z byte ends the text;
// a last line without LF is delivered, a final LF adds no empty line. Lines are
// delivered whole, whatever their length.
#pragma once

#include <cstring>
#include <optional>
#include <string_view>

namespace nimtor {

inline std::string_view sourceText(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : rest_(sourceText(bytes)) {}

  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const void* lf = std::memchr(rest_.data(), '\n', rest_.size());
    std::string_view line = rest_;
    if (lf == nullptr) {
      rest_ = {};
      return line;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - rest_.data());
    line = rest_.substr(0, length);
    rest_.remove_prefix(length + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

}  // namespace nimtor
