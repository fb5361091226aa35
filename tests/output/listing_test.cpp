// The list file, compared whole: rows with their prefix, cell and echo, error lines,
// and the trailer with both tables, the memory line and the error count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::crlfLines;

// CR LF goes after each entry, the last one too, so an empty string stands for a blank line and an
// empty vector gives empty text.
std::string crlfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Each copy gets its own LF, and a count of 0 gives an empty source. The parentheses make the copy
// of the line go in first, since += groups from the right.
std::string repeatLines(std::string_view line, int count) {
  std::string source;
  for (int i = 0; i < count; ++i) (source += line) += '\n';
  return source;
}

TEST(Listing, ErrorLinesFollowTheirRowsAndAreCounted) {
  const Assembly a = assembleText(
      "start: int\n"
      "jump\n"
      "ds x\n"
      "ds\n"
      "dw 10000h\n"
      "rst\n");
  // Three words are taken, at 00, 01 and 02, so 96 - 3 = 93 are free. The four error lines have no
  // line number of their own and belong to the row above them.
  EXPECT_EQ(a.list, crlfText({
                        "  1 00 C400    start: int",
                        "  2 jump",
                        "error                          ^^^wrong syntax",
                        "  3 01         ds x",
                        "error                          ^^^data format",
                        "  4 01     ds",
                        "error                          ^^^no data",
                        "  5 01 FFFF    dw 10000h",
                        "error                          ^^^too big number",
                        "  6 02 0000    rst",
                        "",
                        "================================",
                        "Labels:",
                        "start = 00",
                        "",
                        "================================",
                        "Segments:",
                        "",
                        "================================",
                        "Free memory: 93",
                        "Errors: 4",
                    }));
  // The console names the source line in each message, as it shows no rows, and ends in the same
  // memory and error lines as the list.
  EXPECT_EQ(a.console,
            "line 2 error: wrong syntax\n"
            "line 3 error: data format\n"
            "line 4 error: no data\n"
            "line 5 error: too big number\n"
            "Free memory: 93\n"
            "Errors: 4\n");
}

// Line numbers right-align in three columns and widen from 1000 on; the rest of the
// row moves right with them, error lines do not.
TEST(Listing, LineNumbersOfFourDigits) {
  std::string source = "top:\n" + repeatLines("; c", 998) + "mux_clr\nint ; 1001\nbad\n";
  const Assembly a = assembleText(source);
  const std::vector<std::string> lines = crlfLines(a.list);

  struct Row {
    std::size_t line;  // 1-based line of the file
    std::string_view text;
  };
  // The rows stand on both sides of each change in width: 9 and 10, 99 and 100, 999 and 1000.
  constexpr Row kRows[] = {
      {1, "  1 00         top:"},
      {9, "  9            ; c"},
      {10, " 10            ; c"},
      {99, " 99            ; c"},
      {100, "100            ; c"},
      {999, "999            ; c"},
      {1000, "1000 00 9D00    mux_clr"},
      {1001, "1001 01 C400    int ; 1001"},
      {1002, "1002 bad"},
      {1003, "error                          ^^^wrong syntax"},
  };
  // There are 1002 source rows and one error line. The check must stop the test on a shorter list,
  // because the indexing below and the start of the trailer rely on that many lines.
  ASSERT_GE(lines.size(), 1003u);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(lines[r.line - 1], r.text);
  }
  EXPECT_EQ(crlfText(lines), a.list);  // every line, the last included, ends in CR LF
  const std::vector<std::string> trailer(lines.begin() + 1003, lines.end());
  EXPECT_EQ(trailer, (std::vector<std::string>{
                         "",
                         "================================",
                         "Labels:",
                         "top = 00",
                         "",
                         "================================",
                         "Segments:",
                         "",
                         "================================",
                         "Free memory: 94",
                         "Errors: 1",
                     }));
  EXPECT_EQ(test::messageFor(a, 1002), "wrong syntax");
}

// The 97th word is listed at address 60 and counted; only the memory line shows it.
TEST(Listing, ProgramLargerThanTheMemory) {
  // The 96 int statements fill addresses 00 to 5F, which puts mux_clr at 60 and the label after it
  // at 61.
  const Assembly a = assembleText(repeatLines("int", 96) + "mux_clr\ntail:\n");
  const std::vector<std::string> lines = crlfLines(a.list);
  // The list has 98 source rows and an 11-line trailer. The fixed indexes below depend on this
  // count.
  ASSERT_EQ(lines.size(), 98u + 11u);
  EXPECT_EQ(lines[0], "  1 00 C400    int");
  EXPECT_EQ(lines[95], " 96 5F C400    int");
  EXPECT_EQ(lines[96], " 97 60 9D00    mux_clr");
  EXPECT_EQ(lines[97], " 98 61         tail:");
  const std::vector<std::string> trailer(lines.begin() + 98, lines.end());
  EXPECT_EQ(trailer, (std::vector<std::string>{
                         "",
                         "================================",
                         "Labels:",
                         "tail = 61",
                         "",
                         "================================",
                         "Segments:",
                         "",
                         "================================",
                         "Not enough memory",
                         "Errors: 0",
                     }));
  // Running out of memory is no error: it adds no message and leaves the count at 0.
  EXPECT_EQ(a.console, "Not enough memory\nErrors: 0\n");
}

// The free count is 96 less the words used: 95 words leave 1 and 96 leave 0, which is still
// reported as a number. Only the 97th word brings the other message.
TEST(Listing, MemoryLineAtTheBoundary) {
  struct Case {
    int words;
    std::string_view line;
  };
  constexpr Case kCases[] = {
      {95, "Free memory: 1"}, {96, "Free memory: 0"}, {97, "Not enough memory"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.words);
    const Assembly a = assembleText(repeatLines("rst", c.words));
    const std::vector<std::string> lines = crlfLines(a.list);
    ASSERT_GE(lines.size(), 2u);
    // The memory line is the last but one, with the error count after it.
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(a.console, std::string(c.line) + "\nErrors: 0\n");
  }
}

// From address 100 hex on, the address takes three characters and every cell one more,
// in the rows and in the trailer alike.
TEST(Listing, AddressesOfThreeDigits) {
  // ds 256 is listed at 00, the address before its reservation, and moves the next statement to
  // 256, or 100 hex. The int there takes one word, so the segment and tail both get 101.
  const Assembly a = assembleText(
      "ds 256\n"
      "far: int\n"
      ".segment high\n"
      "tail:\n");
  // Row 1 keeps the two-digit layout, while rows 3 and 4 have the same nine blanks after a
  // three-digit address, so their echo starts one column further right.
  EXPECT_EQ(a.list, crlfText({
                        "  1 00         ds 256",
                        "  2 100 C400    far: int",
                        "  3 101         .segment high",
                        "  4 101         tail:",
                        "",
                        "================================",
                        "Labels:",
                        "far = 100",
                        "tail = 101",
                        "",
                        "================================",
                        "Segments:",
                        "high = 101",
                        "",
                        "================================",
                        "Not enough memory",
                        "Errors: 0",
                    }));
}

// The echo is the line as delivered: tabs, commas, trailing blanks and a lone CR stay;
// only the line end goes.
TEST(Listing, SourceEchoIsTheLineAsDelivered) {
  struct Case {
    std::string_view source;
    std::string_view row;
  };
  // The prefix depends on what the line holds. A statement shows address and cell, even behind
  // leading commas; a label alone shows the address only; blank, separator-only and comment lines
  // leave both columns empty. An unknown mnemonic has its echo straight after the line number. In
  // the lone CR case, the CR before LF goes with the line end while the one between a and b stays.
  const Case kCases[] = {
      {"\tint\t; tab\n", "  1 00 C400    \tint\t; tab"},
      {"rst   \n", "  1 00 0000    rst   "},
      {",,rst\n", "  1 00 0000    ,,rst"},
      {"  ,\t\n", "  1              ,\t"},
      {"\n", "  1            "},
      {"; a\rb\r\n", "  1            ; a\rb"},
      {"lbl: ; note \n", "  1 00         lbl: ; note "},
      {"Foo x, y\n", "  1 Foo x, y"},
  };
  for (const Case& c : kCases) {
    // PrintToString shows tabs and line ends as escapes, so a failing case can be told from the
    // others in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
    const Assembly a = assembleText(c.source);
    EXPECT_EQ(crlfLines(a.list).front(), c.row);
  }
}

// A line far longer than any buffer is one row, echoed whole.
TEST(Listing, LongLineIsEchoedWhole) {
  // The comment is 301 characters long. The int after it must still be row 2 at address 00, which
  // shows that the long line was not split into further rows.
  const std::string comment = ";" + std::string(300, 'x');
  const Assembly a = assembleText(comment + "\nint\n");
  const std::vector<std::string> lines = crlfLines(a.list);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  1            " + comment);
  EXPECT_EQ(lines[1], "  2 00 C400    int");
}

}  // namespace
}  // namespace nimtor
