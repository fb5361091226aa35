/*
 * Converts between the client's line and character positions and byte offsets into the held text,
 * and applies edits to that text. The constructor and both paths of change rebuild the table of
 * line starts, and the two conversions read it, so no edit may leave the text without reindexing.
 * Within a line, UTF-16 counting decodes one UTF-8 sequence at a time and steps over broken input
 * byte by byte, so it reaches the end of any text.
 */
#include "lsp/document.hpp"

#include <algorithm>

namespace nimtor::lsp {

namespace {

// The length of the valid UTF-8 sequence at `text`'s start (1 for a byte that starts
// none), and the UTF-16 units of the character it encodes.
struct Character {
  std::size_t bytes = 1;
  std::size_t utf16 = 1;
};

// The text must not be empty: its first byte is read unchecked. E2 82 AC gives 3 bytes and 1 unit;
// a valid four-byte sequence gives 2 units, as UTF-16 writes it as a surrogate pair.
Character characterAt(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (length == 1 || text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return {};
  // Overlong forms, surrogates and points past U+10FFFF are no characters.
  const unsigned second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
    return {};
  return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

}  // namespace

std::size_t unitsOf(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::Utf8) return text.size();
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Character c = characterAt(text.substr(i));
    units += c.utf16;
    i += c.bytes;
  }
  return units;
}

TextDocument::TextDocument(std::string text, std::int64_t version)
    : text_(std::move(text)), version_(version) {
  indexLines();
}

void TextDocument::indexLines() {
  lineStarts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // CR LF is stepped over as one break, or it would start two lines: the bytes a CR LF b CR c
    // give the starts 0, 3 and 5.
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    if (text_[i] == '\n' || text_[i] == '\r') lineStarts_.push_back(i + 1);
  }
}

std::optional<std::size_t> TextDocument::offsetOf(Position p, Encoding encoding) const {
  if (p.line < 0 || p.character < 0) return std::nullopt;
  const auto line = static_cast<std::size_t>(p.line);
  if (line >= lineStarts_.size()) return std::nullopt;
  std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : text_.size();
  // The line's own break is not part of it.
  if (end > lineStarts_[line] && text_[end - 1] == '\n') --end;
  if (end > lineStarts_[line] && text_[end - 1] == '\r') --end;
  std::size_t offset = lineStarts_[line];
  auto left = static_cast<std::size_t>(p.character);
  while (offset < end && left > 0) {
    const Character c = encoding == Encoding::Utf8
                            ? Character{}
                            : characterAt(std::string_view(text_).substr(offset, end - offset));
    // A position inside a character's units lands on the character's start.
    if (c.utf16 > left) break;
    left -= c.utf16;
    offset += c.bytes;
  }
  return offset;
}

Position TextDocument::positionOf(std::size_t offset, Encoding encoding) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(next - lineStarts_.begin()) - 1;
  const std::size_t start = lineStarts_[line];
  return {static_cast<std::int64_t>(line),
          static_cast<std::int64_t>(
              unitsOf(std::string_view(text_).substr(start, offset - start), encoding))};
}

bool TextDocument::change(const std::optional<Range>& range, std::string_view text,
                          Encoding encoding) {
  if (!range) {
    text_.assign(text);
    indexLines();
    return true;
  }
  // Both ends are resolved against the old text and its line table, before the replacement moves
  // anything.
  const std::optional<std::size_t> from = offsetOf(range->start, encoding);
  const std::optional<std::size_t> to = offsetOf(range->end, encoding);
  if (!from || !to || *to < *from) return false;
  text_.replace(*from, *to - *from, text);
  indexLines();
  return true;
}

}  // namespace nimtor::lsp
