// Reading the object and binary files back: what each holds, the filler rule of the
// binary file's segment lines, and one clear fault for everything nimtor never writes.
#include "disasm/program_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

namespace nimtor {
namespace {

// Builds program files as text, spoils or varies them, and checks what readProgramFile returns: a
// ProgramFile with format, words and segments, or a FileFault with a line and a message.
// objectFile and binaryFile give well-formed bases with known words at the start, and segmentsOf
// turns the segments into a table that can be compared. The fault cases edit these bases at
// computed offsets, so they rely on the fixed row lengths: 50 characters for an image row here, 17
// for a binary word line.
const std::string kZeroRow = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\n";
const std::string kFirstRow = "9D 00 C4 00 00 00 00 00 00 00 00 00 00 00 AB CD \r\n";

// Twelve image rows, the first holding 9D00, C400 and ABCD at 0, 1 and 7, then `tail`.
std::string objectFile(const std::string& tail = "") {
  std::string text = kFirstRow;
  for (int row = 1; row < 12; ++row) text += kZeroRow;
  return text + tail;
}

// The three segment lines, then words 9D00 and C400 and 94 zero words, LF.
std::string binaryFile(const std::string& first, const std::string& second,
                       const std::string& third) {
  std::string text = first + "\n" + second + "\n" + third + "\n";
  text += "1001110100000000\n1100010000000000\n";
  for (int i = 2; i < 96; ++i) text += "0000000000000000\n";
  return text;
}

using Table = std::vector<std::pair<std::string, std::int64_t>>;

Table segmentsOf(const ProgramFile& file) {
  Table table;
  // File order is kept, so a comparison also checks the order of the segments.
  for (const Segment& s : file.segments) table.emplace_back(s.name, s.address);
  return table;
}

TEST(ProgramFile, ObjectFileWordsAndSegments) {
  struct Row {
    std::string text;
    Table segments;
  };
  std::string lfOnly = objectFile("@ 00 main\n@ 1F4 Zeta");  // no final line end
  // Each pass drops the \r of the first pair left, so the loop ends when no \r\n remains.
  for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
  // The order ignores case by comparing letters as lower case: '_' (5F) comes before 'a' (61),
  // though it comes after 'A' (41) as plain bytes.
  std::string spelled = objectFile("@ 0a _\r\n@ 00 A\r\n");  // '_' sorts before letters
  // Lower-case digits and no blank before the line end must read as the same words.
  spelled.replace(0, kFirstRow.size(), "9d 00 c4 00 00 00 00 00 00 00 00 00 00 00 ab cd\r\n");
  // A name may be empty, with or without the blank after the address, and may hold ';' or ':'. Two
  // segments may share an address, and 7FFFFFFF is the largest one accepted.
  const Row kRows[] = {
      {objectFile(), {}},
      {objectFile("@ 00 main\r\n@ 0A zeta\r\n"), {{"main", 0}, {"zeta", 10}}},
      {lfOnly, {{"main", 0}, {"Zeta", 500}}},
      {spelled, {{"_", 10}, {"A", 0}}},
      {objectFile("@ 05 \r\n@ 06 a;b:c\r\n"), {{"", 5}, {"a;b:c", 6}}},
      {objectFile("@ 05\r\n@ 7FFFFFFF b\r\n"), {{"", 5}, {"b", 0x7FFFFFFF}}},
      {objectFile("@ 00 B\r\n@ 00 c\r\n"), {{"B", 0}, {"c", 0}}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << "row " << &r - kRows);
    const auto read = readProgramFile(r.text);
    // The streamed part is evaluated only when the check fails, so std::get finds a FileFault
    // there and doesn't throw.
    ASSERT_TRUE(std::holds_alternative<ProgramFile>(read)) << std::get<FileFault>(read).message;
    const ProgramFile& file = std::get<ProgramFile>(read);
    EXPECT_EQ(file.format, FileFormat::Object);
    EXPECT_EQ(file.words[0], 0x9D00);
    EXPECT_EQ(file.words[1], 0xC400);
    EXPECT_EQ(file.words[7], 0xABCD);
    EXPECT_EQ(std::count(file.words.begin(), file.words.end(), 0), 93);
    EXPECT_EQ(segmentsOf(file), r.segments);
  }
}

// Trailing 01011111 lines are no segment; one before a real segment line is address 95.
TEST(ProgramFile, BinaryFileSegmentLines) {
  struct Row {
    std::string first, second, third;
    Table segments;
  };
  // A binary file has no names, so segments are called seg1 to seg3 by position. Addresses may
  // fall from line to line or lie past the 96 words, as 255 does.
  const Row kRows[] = {
      {"01011111", "01011111", "01011111", {}},
      {"00000000", "01011111", "01011111", {{"seg1", 0}}},
      {"00001010", "00000000", "01011111", {{"seg1", 10}, {"seg2", 0}}},
      {"01011111", "00000101", "01011111", {{"seg1", 95}, {"seg2", 5}}},
      {"01011111", "01011111", "00001010", {{"seg1", 95}, {"seg2", 95}, {"seg3", 10}}},
      {"11111111", "00000000", "00000001", {{"seg1", 255}, {"seg2", 0}, {"seg3", 1}}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.first + " " + r.second + " " + r.third);
    const auto read = readProgramFile(binaryFile(r.first, r.second, r.third));
    ASSERT_TRUE(std::holds_alternative<ProgramFile>(read)) << std::get<FileFault>(read).message;
    const ProgramFile& file = std::get<ProgramFile>(read);
    EXPECT_EQ(file.format, FileFormat::Binary);
    EXPECT_EQ(file.words[0], 0x9D00);
    EXPECT_EQ(file.words[1], 0xC400);
    EXPECT_EQ(std::count(file.words.begin(), file.words.end(), 0), 94);
    EXPECT_EQ(segmentsOf(file), r.segments);
  }
}

TEST(ProgramFile, BinaryFileWithCrLfLineEnds) {
  std::string text = binaryFile("00000011", "01011111", "01011111");
  // The insertion moves the \n to at + 1, so the search must go on from at + 2; a step of 1 would
  // find the same \n for ever.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, "\r");
  const auto read = readProgramFile(text);
  ASSERT_TRUE(std::holds_alternative<ProgramFile>(read)) << std::get<FileFault>(read).message;
  EXPECT_EQ(std::get<ProgramFile>(read).words[1], 0xC400);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(segmentsOf(std::get<ProgramFile>(read)), (Table{{"seg1", 3}}));
}

// Editors leave a blank line at the end of a file; the program read is the same.
TEST(ProgramFile, BlankLinesAtTheEnd) {
  const std::string binary = binaryFile("00000011", "01011111", "01011111");
  const std::string kFiles[] = {
      objectFile("@ 03 main\r\n\r\n"),
      objectFile("@ 03 main\r\n\n"),
      objectFile("@ 03 main\r\n\r\n\r\n"),
      objectFile("@ 03 main\r\n\r\n\n"),
      binary + "\n",
      binary + "\r\n\n",
  };
  for (const std::string& text : kFiles) {
    SCOPED_TRACE(testing::Message() << "file " << &text - kFiles);
    const auto read = readProgramFile(text);
    ASSERT_TRUE(std::holds_alternative<ProgramFile>(read)) << std::get<FileFault>(read).message;
    const ProgramFile& file = std::get<ProgramFile>(read);
    EXPECT_EQ(file.words[0], 0x9D00);
    EXPECT_EQ(file.words[1], 0xC400);
    // The object base has a third nonzero word, ABCD at 7, which the binary base lacks.
    EXPECT_EQ(std::count(file.words.begin(), file.words.end(), 0),
              file.format == FileFormat::Object ? 93 : 94);
    EXPECT_EQ(segmentsOf(file).size(), 1u);
    EXPECT_EQ(segmentsOf(file)[0].second, 3);
  }
  // With no segment line, the blank line follows the last image row.
  const auto rowsOnly = readProgramFile(objectFile("\r\n"));
  ASSERT_TRUE(std::holds_alternative<ProgramFile>(rowsOnly));
  EXPECT_TRUE(std::get<ProgramFile>(rowsOnly).segments.empty());
  EXPECT_EQ(std::get<ProgramFile>(rowsOnly).words[7], 0xABCD);
}

TEST(ProgramFile, Faults) {
  struct Row {
    std::string text;
    // Lines count from 1; 0 marks a fault of the file as a whole, such as an unknown format or a
    // truncated file.
    std::size_t line;
    std::string message;
  };
  const std::string binary = binaryFile("00000000", "01011111", "01011111");
  std::string badRow = objectFile();
  badRow.replace(4 * kZeroRow.size() + 6, 2, "0G");
  std::string shortRow = objectFile();
  shortRow.erase(2 * kZeroRow.size() + 45, 3);  // 15 bytes and a line end
  std::string badWord = binary;
  badWord[27 + 46 * 17 + 5] = '2';
  std::string shortSegment = binary;
  shortSegment.erase(0, 1);
  // A cut line isn't counted: losing 5 characters or the whole last line of the binary file gives
  // 98 of 99 alike. Blank lines are accepted only when nothing else follows, and the fault then
  // names the first blank line, as with 100 for a blank line before "0". B before a is out of
  // order although its byte is smaller, since case is ignored.
  const Row kRows[] = {
      {"", 0, "empty file, not a program file"},
      {"hello\n", 0, "not a program file written by nimtor (.hex or .bin)"},
      {"\n00 00\n", 0, "not a program file written by nimtor (.hex or .bin)"},
      {"; demo\nrst\n", 0, "not a program file written by nimtor (.hex or .bin)"},
      // The object file.
      {objectFile().substr(0, 11 * kZeroRow.size()), 0,
       "truncated object file: 11 of 12 image rows"},
      {objectFile().substr(0, 5 * kZeroRow.size() + 20), 0,
       "truncated object file: 5 of 12 image rows"},
      {badRow, 5, "not an image row of 16 hexadecimal bytes"},
      {shortRow, 3, "not an image row of 16 hexadecimal bytes"},
      {objectFile("\r\n@ 00 a\r\n"), 13, "not a segment line (\"@ address name\")"},
      {objectFile("@ 00 a\r\n\r\n@ 01 b\r\n"), 14, "not a segment line (\"@ address name\")"},
      {objectFile("@ 00 a\r\n \r\n"), 14, "not a segment line (\"@ address name\")"},
      {objectFile("# 00 a\r\n"), 13, "not a segment line (\"@ address name\")"},
      {objectFile("@ x\r\n"), 13, "segment line without an address"},
      {objectFile("@ 0G a\r\n"), 13, "segment address is not hexadecimal"},
      {objectFile("@ 80000000 a\r\n"), 13, "segment address out of range"},
      {objectFile("@ 00 a b\r\n"), 13, "segment name is not a single source token"},
      {objectFile("@ 00 a,b\r\n"), 13, "segment name is not a single source token"},
      {objectFile("@ 00 a\tb\r\n"), 13, "segment name is not a single source token"},
      {objectFile("@ 00 a\x1A\r\n"), 13, "segment name is not a single source token"},
      {objectFile("@ 00 B\r\n@ 00 a\r\n"), 14, "segment lines out of order"},
      {objectFile("@ 00 A\r\n@ 00 _\r\n"), 14, "segment lines out of order"},
      {objectFile("@ 00 main\r\n@ 05 MAIN\r\n"), 14, "segment name repeated"},
      // The binary file.
      {binary.substr(0, binary.size() - 17), 0, "truncated binary file: 98 of 99 lines"},
      {binary.substr(0, binary.size() - 5), 0, "truncated binary file: 98 of 99 lines"},
      {shortSegment, 1, "not a segment line of 8 binary digits"},
      {badWord, 50, "not a word of 16 binary digits"},
      {binary + "\n0\n", 100, "more lines than a binary file has"},
      {binary + "0000000000000000\n", 100, "more lines than a binary file has"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.message + " at line " + std::to_string(r.line));
    const auto read = readProgramFile(r.text);
    // Stops the test here if the file was accepted, as std::get would throw on the other
    // alternative.
    ASSERT_TRUE(std::holds_alternative<FileFault>(read));
    EXPECT_EQ(std::get<FileFault>(read).line, r.line);
    EXPECT_EQ(std::get<FileFault>(read).message, r.message);
  }
}

}  // namespace
}  // namespace nimtor
