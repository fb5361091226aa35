// .segment, ds and dw: their listing cells, messages, reserved and stored words, and how
// each moves the location counter in both passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::crlfLines;
using test::listingRow;
using test::messageFor;
using test::trailerTable;

using Words = std::vector<std::pair<std::size_t, std::uint16_t>>;

// An empty message means that the whole source must assemble without an error; a filled one stands
// for exactly one error, on the line named here.
struct Case {
  std::string_view source;
  int line;              // the line whose row and message are checked
  std::string_view row;  // its listing row
  std::string_view message;
  std::int64_t counter;  // the location counter after the emitting pass
  Words words;           // image words by address
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    const Assembly a = assembleText(c.source);
    EXPECT_EQ(listingRow(a, c.line), c.row);
    EXPECT_EQ(messageFor(a, c.line), c.message);
    EXPECT_EQ(a.errorCount, c.message.empty() ? 0 : 1);
    EXPECT_EQ(a.locationCounter, c.counter);
    // Addresses index the image directly, so list only ones inside its 96 words; a statement that
    // lands beyond them is checked through row and counter.
    for (const auto& [address, word] : c.words) {
      SCOPED_TRACE(address);
      EXPECT_EQ(a.program.words[address], word);
    }
  }
}

// The ds row shows the address before the reservation and blanks in place of a word. In the first
// case two dw statements bring the counter to 2, ds 3 moves it to 5, and mux_clr leaves it at 6.
// Filling or passing memory is no statement error.
TEST(Ds, ReservesWords) {
  expectCases({
      {"dw 1\ndw 2\nds 3\nmux_clr\n",
       3,
       "  3 02         ds 3",
       "",
       6,
       {{1, 0x0002}, {2, 0}, {3, 0}, {4, 0}, {5, 0x9D00}}},
      {"dw 1\ndw 2\nds 3\nmux_clr\n", 4, "  4 05 9D00    mux_clr", "", 6, {}},
      // Both passes reserve the words, so a label after them names the right word.
      {"ds 3\nafter: mux_ld_start after\n",
       2,
       "  2 03 9E03    after: mux_ld_start after",
       "",
       4,
       {{3, 0x9E03}}},
      {"ds 0\nmux_clr\n", 1, "  1 00         ds 0", "", 1, {{0, 0x9D00}}},
      {"ds 0Ah\nmux_clr\n", 2, "  2 0A 9D00    mux_clr", "", 11, {{10, 0x9D00}}},
      {"ds 1, 5\nmux_clr\n", 2, "  2 01 9D00    mux_clr", "", 2, {{1, 0x9D00}}},
      {"ds 96\n", 1, "  1 00         ds 96", "", 96, {}},
      {"ds 200\nmux_clr\n", 2, "  2 C8 9D00    mux_clr", "", 201, {}},
      {"ds 300\nmux_clr\n", 2, "  2 12C 9D00    mux_clr", "", 301, {}},
  });
}

// A faulty ds moves the counter alike in both passes, so a label after it stays true.
TEST(Ds, Errors) {
  // A missing, negative or unreadable count reserves nothing, so mux_clr stays at 00. The 65536
  // case is reported but still reserves 65535 words. A bare ds has four fewer blanks in its row
  // than the other cases.
  expectCases({
      {"ds\nmux_clr\n", 1, "  1 00     ds", "no data", 1, {{0, 0x9D00}}},
      {"ds ; gap\nmux_clr\n", 1, "  1 00         ds ; gap", "data format", 1, {{0, 0x9D00}}},
      {"ds -2\nmux_clr\n", 1, "  1 00         ds -2", "data format", 1, {{0, 0x9D00}}},
      {"ds x\nmux_clr\n", 1, "  1 00         ds x", "data format", 1, {{0, 0x9D00}}},
      {"ds 12b\nmux_clr\n", 1, "  1 00         ds 12b", "data format", 1, {{0, 0x9D00}}},
      {"ds FFFFFFFFh\nmux_clr\n",
       1,
       "  1 00         ds FFFFFFFFh",
       "data format",
       1,
       {{0, 0x9D00}}},
      {"ds 65536\n", 1, "  1 00         ds 65536", "data format", 65535, {}},
  });
}

// The label gets address FFFF, and its own word takes the counter to 65536. The message for the ds
// line is the one counted error; running out of memory is reported separately and adds nothing to
// the count.
TEST(Ds, TooBigCountOverflowsMemory) {
  const Assembly a = assembleText("ds 65536\nafter: mux_clr\n");
  EXPECT_EQ(listingRow(a, 2), "  2 FFFF 9D00    after: mux_clr");
  EXPECT_EQ(a.locationCounter, 65536);
  EXPECT_EQ(trailerTable(a, "Labels:"), std::vector<std::string>{"after = FFFF"});
  EXPECT_NE(a.list.find("\r\nNot enough memory\r\nErrors: 1\r\n"), std::string::npos);
  EXPECT_EQ(a.program.words[0], 0);
}

// A number over 65535 is reported yet stored as FFFF, while 4294967296 passes as 0 because numbers
// keep their low 32 bits. Only the first operand counts: dw 1, 2 leaves address 1 at zero.
TEST(Dw, StoresOneWord) {
  expectCases({
      {"ds 7\ndw 1234h\n", 2, "  2 07 1234    dw 1234h", "", 8, {{6, 0}, {7, 0x1234}}},
      {"dw 0\n", 1, "  1 00 0000    dw 0", "", 1, {{0, 0}}},
      {"dw 65535\n", 1, "  1 00 FFFF    dw 65535", "", 1, {{0, 0xFFFF}}},
      {"dw 101b\n", 1, "  1 00 0005    dw 101b", "", 1, {{0, 0x0005}}},
      {"dw 4294967296\n", 1, "  1 00 0000    dw 4294967296", "", 1, {{0, 0}}},
      {"dw 1, 2\n", 1, "  1 00 0001    dw 1, 2", "", 1, {{0, 0x0001}, {1, 0}}},
      {"dw 7 ; seven\n", 1, "  1 00 0007    dw 7 ; seven", "", 1, {{0, 0x0007}}},
      {"dw 10000h\n", 1, "  1 00 FFFF    dw 10000h", "too big number", 1, {{0, 0xFFFF}}},
      {"dw 70000\n", 1, "  1 00 FFFF    dw 70000", "too big number", 1, {{0, 0xFFFF}}},
  });
}

// Without a usable value dw stores nothing, but the statement keeps its word, so the
// next statement is listed and stored one address further on.
TEST(Dw, Errors) {
  expectCases({
      {"dw\nmux_clr\n", 1, "  1 00 ????    dw", "no data", 2, {{0, 0}, {1, 0x9D00}}},
      {"dw -1\nmux_clr\n", 1, "  1 00 XXXX    dw -1", "data format", 2, {{0, 0}, {1, 0x9D00}}},
      {"dw x\nmux_clr\n", 1, "  1 00 XXXX    dw x", "data format", 2, {{0, 0}, {1, 0x9D00}}},
      {"dw ; note\nmux_clr\n",
       1,
       "  1 00 XXXX    dw ; note",
       "data format",
       2,
       {{0, 0}, {1, 0x9D00}}},
      {"dw 102b\nmux_clr\n", 1, "  1 00 XXXX    dw 102b", "data format", 2, {{0, 0}, {1, 0x9D00}}},
      {"dw FFFFFFFFh\nmux_clr\n",
       1,
       "  1 00 XXXX    dw FFFFFFFFh",
       "data format",
       2,
       {{0, 0}, {1, 0x9D00}}},
  });
}

// mux_ld_start stores the address that next got in the sizing pass. If only one pass counted the
// faulty dw, that address and the listed one would differ; here both are 01, hence the word 9E01.
TEST(Dw, FaultyDataKeepsLabelsInStep) {
  constexpr std::string_view kFaulty[] = {"dw", "dw -1", "dw x", "dw ; note"};
  for (std::string_view faulty : kFaulty) {
    SCOPED_TRACE(std::string(faulty));
    const Assembly a = assembleText(std::string(faulty) +
                                    "\n"
                                    "next: dw 5\n"
                                    ".segment s\n"
                                    "mux_ld_start next\n");
    EXPECT_EQ(listingRow(a, 2), "  2 01 0005    next: dw 5");
    EXPECT_EQ(listingRow(a, 3), "  3 02         .segment s");
    EXPECT_EQ(listingRow(a, 4), "  4 02 9E01    mux_ld_start next");
    EXPECT_EQ(a.program.words[0], 0);
    EXPECT_EQ(a.program.words[1], 0x0005);
    EXPECT_EQ(a.program.words[2], 0x9E01);
    EXPECT_EQ(trailerTable(a, "Labels:"), std::vector<std::string>{"next = 01"});
    EXPECT_EQ(trailerTable(a, "Segments:"), std::vector<std::string>{"s = 02"});
    EXPECT_EQ(a.errorCount, 1);
  }
}

// The row shows the current counter and the next statement takes that same address: after four dw
// statements main is listed at 04 and mux_clr is stored there. A missing name is no error.
TEST(Segment, ListedWithoutAWord) {
  expectCases({
      {"dw 1\ndw 2\ndw 3\ndw 4\n.segment main\nmux_clr\n",
       5,
       "  5 04         .segment main",
       "",
       5,
       {{4, 0x9D00}}},
      {".segment\nmux_clr\n", 1, "  1 00         .segment", "", 1, {{0, 0x9D00}}},
      {".segment ; start\n", 1, "  1 00         .segment ; start", "", 0, {}},
      {".segment a, b\n", 1, "  1 00         .segment a, b", "", 0, {}},
  });
}

// With no operand the name is empty and prints as " = 00"; a lone semicolon is taken as the name.
// In the last source mux_clr puts zeta at 1 and ds 10 moves the counter to 11, so alpha and the
// empty name share 0B.
TEST(Segment, Table) {
  struct Row {
    std::string_view source;
    std::vector<std::string> segments;
  };
  const Row kRows[] = {
      {"dw 1\ndw 2\ndw 3\ndw 4\n.segment main\n", {"main = 04"}},
      {".segment\n", {" = 00"}},
      {".segment ; start\n", {"; = 00"}},
      {".segment a, b\n", {"a = 00"}},
      // The first address of a name stays, whatever its case later.
      {".segment a\nmux_clr\n.segment A\n", {"a = 00"}},
      {"mux_clr\n.segment zeta\nds 10\n.segment alpha\n.segment\n",
       {" = 0B", "alpha = 0B", "zeta = 01"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.source));
    const Assembly a = assembleText(r.source);
    EXPECT_EQ(trailerTable(a, "Segments:"), r.segments);
    EXPECT_EQ(a.errorCount, 0);
  }
}

// branch measures its target from the most recent .segment, also when that segment's
// name was already taken.
TEST(Segment, SetsTheBaseOfBranchTargets) {
  // The label top is at 3 and main starts at 2, so the branch stores 1 in its low bits: A081. The
  // second .segment a begins at 4, where again stands, giving 0 and A080; measuring from the first
  // address of a would give 4.
  const Assembly a = assembleText(
      ".segment a\n"
      "mux_clr\n"
      "mux_clr\n"
      ".segment main\n"
      "mux_clr\n"
      "top: branch 1, top\n"
      ".segment a\n"
      "again: branch 1, again\n");
  EXPECT_EQ(listingRow(a, 6), "  6 03 A081    top: branch 1, top");
  EXPECT_EQ(listingRow(a, 7), "  7 04         .segment a");
  EXPECT_EQ(listingRow(a, 8), "  8 04 A080    again: branch 1, again");
  EXPECT_EQ(a.program.words[3], 0xA081);
  EXPECT_EQ(a.program.words[4], 0xA080);
  // Reusing a moves the branch base but not the table entry, which keeps its first address.
  EXPECT_EQ(trailerTable(a, "Segments:"), (std::vector<std::string>{"a = 00", "main = 02"}));
  EXPECT_EQ(a.errorCount, 0);
}

TEST(Segment, ListedInSortedOrder) {
  const Assembly a = assembleText(
      ".segment zeta\n"
      "mux_clr\n"
      ".segment Beta\n"
      "mux_clr\n"
      ".segment alpha\n"
      "mux_clr\n"
      ".segment\n");
  // Sorting ignores case, so Beta falls between alpha and zeta although capitals come first in
  // ASCII. The empty name sorts ahead of the others.
  EXPECT_EQ(trailerTable(a, "Segments:"),
            (std::vector<std::string>{" = 03", "alpha = 02", "Beta = 01", "zeta = 00"}));
  // Labels and segments are separate tables: the same name may be both.
  const Assembly both = assembleText("main: mux_clr\n.segment main\n");
  EXPECT_EQ(trailerTable(both, "Labels:"), std::vector<std::string>{"main = 00"});
  EXPECT_EQ(trailerTable(both, "Segments:"), std::vector<std::string>{"main = 01"});
}

}  // namespace
}  // namespace nimtor
