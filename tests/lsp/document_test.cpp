// Positions as clients count them, and edits applied to the text.
#include "lsp/document.hpp"

#include <gtest/gtest.h>

namespace nimtor::lsp {
namespace {

TEST(TextDocument, PositionsAndOffsets) {
  // Line breaks as clients see them: LF, CR LF and a lone CR.
  const std::string text = "a\xC3\xA9\xF0\x9F\x92\xA1z\r\nb\rc\n\xE9x";
  const TextDocument doc(text, 1);
  struct Row {
    Position position;
    Encoding encoding;
    std::optional<std::size_t> offset;
  };
  const Row rows[] = {
      {{0, 0}, Encoding::Utf16, 0},
      {{0, 2}, Encoding::Utf16, 3},   // after "aé"
      {{0, 3}, Encoding::Utf16, 3},   // inside the four-byte character: its start
      {{0, 4}, Encoding::Utf16, 7},
      {{0, 5}, Encoding::Utf16, 8},   // the line's end, before CR LF
      {{0, 50}, Encoding::Utf16, 8},  // past the end of the line: its end
      {{0, 7}, Encoding::Utf8, 7},
      {{1, 1}, Encoding::Utf16, 11},  // the lone CR ends line 1
      {{2, 0}, Encoding::Utf16, 12},
      {{3, 1}, Encoding::Utf16, 15},  // a stray byte counts as one unit
      {{4, 0}, Encoding::Utf16, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.position.line << ":" << r.position.character);
    EXPECT_EQ(doc.offsetOf(r.position, r.encoding), r.offset);
  }
  EXPECT_EQ(doc.positionOf(7, Encoding::Utf16), (Position{0, 4}));
  EXPECT_EQ(doc.positionOf(7, Encoding::Utf8), (Position{0, 7}));
  EXPECT_EQ(doc.positionOf(16, Encoding::Utf16), (Position{3, 2}));
}

TEST(TextDocument, IncrementalChanges) {
  TextDocument doc("ld ra, 1\nend\n", 1);
  EXPECT_TRUE(doc.change(Range{{0, 7}, {0, 8}}, "200", Encoding::Utf16));
  EXPECT_EQ(doc.text(), "ld ra, 200\nend\n");
  EXPECT_TRUE(doc.change(Range{{1, 0}, {1, 0}}, "int\n", Encoding::Utf16));
  EXPECT_EQ(doc.text(), "ld ra, 200\nint\nend\n");
  EXPECT_FALSE(doc.change(Range{{9, 0}, {9, 1}}, "x", Encoding::Utf16));
  EXPECT_FALSE(doc.change(Range{{1, 2}, {0, 0}}, "x", Encoding::Utf16));  // backwards
  EXPECT_EQ(doc.text(), "ld ra, 200\nint\nend\n");
  EXPECT_TRUE(doc.change(std::nullopt, "rst\n", Encoding::Utf16));
  EXPECT_EQ(doc.text(), "rst\n");
  EXPECT_EQ(unitsOf("\xF0\x9F\x92\xA1\xC3\xA9", Encoding::Utf16), 3u);
}

}  // namespace
}  // namespace nimtor::lsp
