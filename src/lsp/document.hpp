// An open document as the client sees it: its text, and positions in the client's terms
// (line and character, counted in UTF-16 code units unless the client takes UTF-8). The
// client breaks lines at LF, CR LF and a lone CR; the assembler only at LF, so the
// server maps every range through byte offsets, never through line numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimtor::lsp {

enum class Encoding { Utf16, Utf8 };

struct Position {
  std::int64_t line = 0;
  std::int64_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

class TextDocument {
 public:
  TextDocument(std::string text, std::int64_t version);

  const std::string& text() const { return text_; }
  std::int64_t version() const { return version_; }

  // The byte offset of a position; none for a line past the end. A character past the
  // end of its line means the line's end, as the protocol says.
  std::optional<std::size_t> offsetOf(Position p, Encoding encoding) const;
  Position positionOf(std::size_t offset, Encoding encoding) const;

  // Replaces a range (or, without one, the whole text); false when the range does not
  // lie in the document, which is then left as it was.
  bool change(const std::optional<Range>& range, std::string_view text, Encoding encoding);
  void setVersion(std::int64_t version) { version_ = version; }

 private:
  void indexLines();

  std::string text_;
  std::int64_t version_ = 0;
  std::vector<std::size_t> lineStarts_;
};

// The length in `encoding` of UTF-8 text; a byte that is not part of valid UTF-8 counts
// as one unit, as it shows as one replacement character.
std::size_t unitsOf(std::string_view text, Encoding encoding);

}  // namespace nimtor::lsp
