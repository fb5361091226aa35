// The object and binary files, compared whole: byte and bit order, row boundaries, the
// segment lines in sorted order, and the fixed size whatever the source held.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "asm/report.hpp"
#include "output/program_files.hpp"

namespace nimtor {
namespace {

constexpr std::string_view kZeroRow = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ";
constexpr std::string_view kZeroWord = "0000000000000000";
constexpr std::string_view kNoSegment = "01011111";

std::string lines(const std::vector<std::string_view>& rows, std::string_view end) {
  std::string text;
  for (std::string_view row : rows) (text += row) += end;
  return text;
}
std::string crlfText(const std::vector<std::string_view>& rows) {
  return lines(rows, "\r\n");
}
std::string lfText(const std::vector<std::string_view>& rows) {
  return lines(rows, "\n");
}

std::vector<std::string_view> repeated(std::string_view row, std::size_t count) {
  return std::vector<std::string_view>(count, row);
}
std::vector<std::string_view> operator+(std::vector<std::string_view> a,
                                        const std::vector<std::string_view>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string repeatLines(std::string_view line, int count) {
  std::string source;
  for (int i = 0; i < count; ++i) (source += line) += '\n';
  return source;
}

// The writers on a hand-filled image: high byte first, words 7 and 8 on either side of
// a row boundary, word 95 last; a segment address above 8 bits keeps only its low byte
// in the binary file.
TEST(ProgramFiles, WritersFollowTheImageByteAndBitOrder) {
  Program program;
  program.words[0] = 0x0102;
  program.words[7] = 0xFFFE;
  program.words[8] = 0x8001;
  program.words[95] = 0xABCD;
  program.segments = {{"b", 0x80}, {"s", 0x1FF}};

  std::ostringstream object;
  writeObjectFile(object, program);
  EXPECT_EQ(object.str(), crlfText(std::vector<std::string_view>{
                                       "01 02 00 00 00 00 00 00 00 00 00 00 00 00 FF FE ",
                                       "80 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ",
                                   } +
                                   repeated(kZeroRow, 9) +
                                   std::vector<std::string_view>{
                                       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB CD ",
                                       "@ 80 b",
                                       "@ 1FF s",
                                   }));

  std::ostringstream binary;
  writeBinaryFile(binary, program);
  EXPECT_EQ(
      binary.str(),
      lfText(std::vector<std::string_view>{"10000000", "11111111", kNoSegment, "0000000100000010"} +
             repeated(kZeroWord, 6) +
             std::vector<std::string_view>{"1111111111111110", "1000000000000001"} +
             repeated(kZeroWord, 86) + std::vector<std::string_view>{"1010101111001101"}));
}

// The binary file's three segment lines: the first three segments in name order, and
// the pattern of 95 for each one missing.
TEST(ProgramFiles, BinaryFileHoldsAtMostThreeSegments) {
  struct Case {
    std::string_view source;
    std::string_view segmentLines;
  };
  const Case kCases[] = {
      {"rst\n", "01011111\n01011111\n01011111\n"},
      {"rst\n.segment one\n", "00000001\n01011111\n01011111\n"},
      {".segment\nrst\n.segment b\n", "00000000\n00000001\n01011111\n"},
      {"rst\n.segment c\nrst\n.segment b\nrst\n.segment a\n", "00000011\n00000010\n00000001\n"},
      {".segment d\nrst\n.segment c\nrst\n.segment b\nrst\n.segment a\n",
       "00000011\n00000010\n00000001\n"},
      {".segment a\nrst\n.segment A\n", "00000000\n01011111\n01011111\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    const Assembly a = assembleText(c.source);
    ASSERT_EQ(a.binary.size(), 1659u);
    EXPECT_EQ(a.binary.substr(0, 27), c.segmentLines);
  }
}

// Every segment has its "@" line, in name order without regard to case; the empty name
// sorts first and leaves nothing after the address's space.
TEST(ProgramFiles, ObjectFileListsEverySegmentInNameOrder) {
  const Assembly a =
      assembleText(".segment d\nrst\n.segment C\nrst\n.segment b\nrst\n.segment A\n.segment\n");
  EXPECT_EQ(a.object, crlfText(repeated(kZeroRow, 12) + std::vector<std::string_view>{
                                                            "@ 03 ",
                                                            "@ 03 A",
                                                            "@ 02 b",
                                                            "@ 01 C",
                                                            "@ 00 d",
                                                        }));
}

// Only words 0 to 95 reach the files; the 97th statement is dropped.
TEST(ProgramFiles, ProgramLargerThanTheMemory) {
  const Assembly a = assembleText(repeatLines("int", 96) + "mux_clr\n");
  EXPECT_EQ(a.object, crlfText(repeated("C4 00 C4 00 C4 00 C4 00 C4 00 C4 00 C4 00 C4 00 ", 12)));
  EXPECT_EQ(a.binary, lfText(repeated(kNoSegment, 3) + repeated("1100010000000000", 96)));
}

// A statement at 100 hex stores nothing; its segment keeps the whole address in the
// object file and its low eight bits in the binary file.
TEST(ProgramFiles, SegmentBeyondEightBits) {
  const Assembly a = assembleText("ds 256\nint\n.segment high\n");
  EXPECT_EQ(a.object, crlfText(repeated(kZeroRow, 12) + std::vector<std::string_view>{
                                                            "@ 101 high",
                                                        }));
  EXPECT_EQ(a.binary, lfText(std::vector<std::string_view>{"00000001", kNoSegment, kNoSegment} +
                             repeated(kZeroWord, 96)));
}

// Faulty statements change the words, never the layout.
TEST(ProgramFiles, SourceWithErrors) {
  const Assembly a = assembleText("start: int\njump\nds x\nds\ndw 10000h\nrst\n");
  EXPECT_EQ(
      a.object,
      crlfText(std::vector<std::string_view>{"C4 00 FF FF 00 00 00 00 00 00 00 00 00 00 00 00 "} +
               repeated(kZeroRow, 11)));
  EXPECT_EQ(a.binary, lfText(repeated(kNoSegment, 3) +
                             std::vector<std::string_view>{"1100010000000000", "1111111111111111"} +
                             repeated(kZeroWord, 94)));
}

// Line ends: CR LF in the object file, each image row 48 characters ending in a space;
// LF alone in the binary file; both whatever the source's own line ends.
TEST(ProgramFiles, LineEndsAndFixedSizes) {
  const std::string_view kSources[] = {
      "",
      ".segment main\r\nmux_clr\r\nint\r\nrst\r\n",
      "jump\n\n; only a comment\n.segment x\r\nds 200\n",
  };
  for (std::string_view source : kSources) {
    SCOPED_TRACE(testing::PrintToString(std::string(source)));
    const Assembly a = assembleText(source);
    EXPECT_EQ(a.binary.size(), 1659u);
    EXPECT_EQ(a.binary.find('\r'), std::string::npos);
    std::vector<std::string_view> rows;
    std::string_view rest = a.object;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      ASSERT_NE(end, std::string_view::npos) << "unterminated last line";
      ASSERT_GT(end, 0u);
      EXPECT_EQ(rest[end - 1], '\r');
      rows.push_back(rest.substr(0, end - 1));
      rest.remove_prefix(end + 1);
    }
    ASSERT_GE(rows.size(), 12u);
    for (std::size_t r = 0; r < 12; ++r) {
      EXPECT_EQ(rows[r].size(), 48u);
      EXPECT_EQ(rows[r].back(), ' ');
    }
    for (std::size_t r = 12; r < rows.size(); ++r) EXPECT_EQ(rows[r].substr(0, 2), "@ ");
  }
}

}  // namespace
}  // namespace nimtor
