// The label table: labels recorded in the sizing pass and read by later
// statements in either direction, names compared without regard to case, the first
// definition kept, and the table listed in sorted order rather than source order.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::crlfLines;
using test::listingRow;
using test::messageFor;
using test::trailerTable;

TEST(Labels, ResolveForwardAndBackwardWithoutRegardToCase) {
  const Assembly a = assembleText(
      "mux_ld_start end_of\n"
      "start: mux_clr\n"
      "mux_ld_start START\n"
      "End_Of: mux_map_start Start\n"
      "branch 1, END_OF\n");
  EXPECT_EQ(listingRow(a, 1), "  1 00 9E03    mux_ld_start end_of");
  EXPECT_EQ(listingRow(a, 3), "  3 02 9E01    mux_ld_start START");
  EXPECT_EQ(listingRow(a, 4), "  4 03 9C01    End_Of: mux_map_start Start");
  EXPECT_EQ(listingRow(a, 5), "  5 04 A083    branch 1, END_OF");
  EXPECT_EQ(a.program.words[0], 0x9E03);
  EXPECT_EQ(a.program.words[2], 0x9E01);
  EXPECT_EQ(a.program.words[3], 0x9C01);
  EXPECT_EQ(a.program.words[4], 0xA083);
  EXPECT_EQ(a.errorCount, 0);
  // Listed as first written, not as referred to.
  EXPECT_EQ(trailerTable(a, "Labels:"), (std::vector<std::string>{"End_Of = 03", "start = 01"}));
}

TEST(Labels, UnknownNameIsNotFound) {
  const Assembly a = assembleText(
      "start: mux_clr\n"
      "mux_ld_start star\n"
      "mux_ld_start starts\n"
      "mux_ld_start start:\n");
  for (int line = 2; line <= 4; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(messageFor(a, line), "label not found");
    EXPECT_EQ(a.program.words[static_cast<std::size_t>(line - 1)], 0x9E00);
  }
}

// The label table as the list trailer shows it, for small sources.
TEST(Labels, Table) {
  struct Row {
    std::string_view source;
    std::vector<std::string> labels;
  };
  const Row kRows[] = {
      {"loop:\n", {"loop = 00"}},
      {"mux_clr\nloop: mux_clr\n", {"loop = 01"}},
      // A label names the next statement; after the last one it is the program's length.
      {"first:\nmux_clr ; x\nmux_clr\nlast:\n", {"first = 00", "last = 02"}},
      {"mux_clr\nmux_clr\nhere: ; comment\nmux_clr\n", {"here = 02"}},
      // The first definition wins, also when a repeat differs in case.
      {"mux_clr\nmux_clr\nmux_clr\nloop:\nmux_clr\nmux_clr\nmux_clr\nmux_clr\nloop: mux_clr\n",
       {"loop = 03"}},
      {"mux_clr\nLoop: mux_clr\nmux_clr\nLOOP: mux_clr\nloop:\n", {"Loop = 01"}},
      // The name ends at the first colon; it may be empty or equal a mnemonic.
      {"mux_clr\n:\n", {" = 01"}},
      {"mux_clr\n: mux_clr\n", {" = 01"}},
      {"a:b: mux_clr\n", {"a = 00"}},
      // The first colon at every kind of place: last byte, inside both halves of a long
      // token, past sixteen bytes.
      {"abcdefg: mux_clr\n", {"abcdefg = 00"}},
      {"abcdefgh:ijklmnopq mux_clr\n", {"abcdefgh = 00"}},
      {"abcdefghijkl:mn: mux_clr\n", {"abcdefghijkl = 00"}},
      {"abcdefghijklmnopqrst:u mux_clr\n", {"abcdefghijklmnopqrst = 00"}},
      {"ab:\nabc:\n", {"ab = 00", "abc = 00"}},
      {"end:\nmux_clr\n", {"end = 00"}},
      {"ds 5\nfar:\n", {"far = 05"}},
      // Sorted without regard to case, not in the order of definition.
      {"zeta: mux_clr\nBeta: mux_clr\nalpha: mux_clr\nMid: mux_clr\n:\n",
       {" = 04", "alpha = 02", "Beta = 01", "Mid = 03", "zeta = 00"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.source));
    const Assembly a = assembleText(r.source);
    EXPECT_EQ(trailerTable(a, "Labels:"), r.labels);
    EXPECT_EQ(a.errorCount, 0);
  }
}

TEST(Labels, RepeatedLabelResolvesToItsFirstAddress) {
  const Assembly a = assembleText(
      "mux_clr\n"
      "loop: mux_clr\n"
      "mux_clr\n"
      "LOOP: mux_ld_start loop\n");
  EXPECT_EQ(listingRow(a, 4), "  4 03 9E01    LOOP: mux_ld_start loop");
  EXPECT_EQ(a.program.words[3], 0x9E01);
}

TEST(Labels, TakeTheAddressOfTheNextStatement) {
  const Assembly a = assembleText("rst\nhere:\n; comment\n:\nend:\nthere: int\nafter:\n");
  const std::string trailer = a.list.substr(a.list.find("Labels:"));
  // The empty name sorts first; a label may be named like a mnemonic.
  EXPECT_EQ(trailer.substr(0, trailer.find("\r\n\r\n")),
            "Labels:\r\n = 01\r\nafter = 02\r\nend = 01\r\nhere = 01\r\nthere = 01");
  EXPECT_EQ(a.locationCounter, 2);
}

}  // namespace
}  // namespace nimtor
