/*
 * Reads and writes messages made of a header block and a body of the length it states. next
 * gathers header lines up to a blank one, takes Content-Length from them, then reads that many
 * bytes, or skips them when they exceed limit_. A header that cannot be used gets a status of its
 * own, apart from the end of the input.
 */
#include "lsp/transport.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace nimtor::lsp {

namespace {

// No header a client sends comes near this; a longer line is no header.
constexpr std::size_t kLongestHeaderLine = 1024;

bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One header line without its line end; false at the end of the input. A line longer
// than any header is read to its end and comes back marked too long.
bool readHeaderLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Characters past the cap are read but not stored, so memory stays bounded and the next call
    // starts on a new line.
    if (line.size() < kLongestHeaderLine) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  // A last line that lacks its '\n' still counts as a line.
  return !line.empty();
}

}  // namespace

ReadResult MessageReader::next() {
  std::string line;
  bool tooLong = false;
  bool any = false;
  bool bad = false;
  std::optional<std::size_t> length;
  while (readHeaderLine(in_, line, tooLong)) {
    if (line.empty() && !tooLong) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    const std::size_t colon = line.find(':');
    if (tooLong || colon == std::string::npos) {
      bad = true;
      continue;
    }
    std::string_view name = std::string_view(line).substr(0, colon);
    std::string_view value = std::string_view(line).substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (equalsFolded(name, "Content-Length")) {
      std::size_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The digits must fill the whole value: "12a" and an empty value fail, and so do a number
      // too large for size_t and a second Content-Length.
      if (ec != std::errc{} || end != value.data() + value.size() || length) {
        bad = true;
      } else {
        length = n;
      }
    }
  }
  if (!any) return {ReadStatus::End, {}, 0};
  if (bad || !length) return {ReadStatus::BadHeader, {}, 0};
  // The body is read off in chunks so that the next call starts at a header: 150,000 bytes over
  // the limit's reach go as 65,536, 65,536 and 18,928.
  if (*length > limit_) {
    char chunk[1 << 16];
    std::size_t left = *length;
    while (left > 0 && in_) {
      in_.read(chunk, static_cast<std::streamsize>(std::min(left, sizeof chunk)));
      left -= static_cast<std::size_t>(in_.gcount());
    }
    return {ReadStatus::TooLarge, {}, *length};
  }
  ReadResult result{ReadStatus::Message, std::string(*length, '\0'), *length};
  in_.read(result.body.data(), static_cast<std::streamsize>(*length));
  // A body cut short by the end of the input is dropped, not handed on in part.
  if (static_cast<std::size_t>(in_.gcount()) != *length) return {ReadStatus::End, {}, 0};
  return result;
}

void writeMessage(std::ostream& out, std::string_view body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body << std::flush;
}

}  // namespace nimtor::lsp
