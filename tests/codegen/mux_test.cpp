// LED multiplexer statements: the label group, mux_sel and the fixed words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "asm/report.hpp"
#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::cellFor;

// tbl 09, tblend 0A; the second segment starts at 01, which no mux_ word depends on.
constexpr std::string_view kMap =
    ".segment one\n"
    "rst\n"
    ".segment two\n"
    "mux_map_start tbl\n"
    "mux_ld_end tblend\n"
    "mux_ld_start tbl\n"
    "mux_sel 16\n"
    "mux_map_next\n"
    "mux_ld_addr tblend\n"
    "mux_map_addr tbl\n"
    "mux_clr\n"
    "tbl: dw 511\n"
    "tblend: dw 7\n";

// The two tables below run in parallel by address, so a word added to kMap needs an entry in both.
TEST(Mux, MapProgram) {
  const Assembly a = assembleText(kMap);
  // The label's address fills the low bits under the opcode: mux_ld_end tblend is 9C80 with 0A,
  // giving 9C8A.
  constexpr std::uint16_t kWords[] = {0x0000, 0x9C09, 0x9C8A, 0x9E09, 0x9D10, 0x9D80,
                                      0x9F0A, 0x9F89, 0x9D00, 0x01FF, 0x0007};
  constexpr int kLines[] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (std::size_t address = 0; address < std::size(kWords); ++address) {
    SCOPED_TRACE(address);
    EXPECT_EQ(a.program.words[address], kWords[address]);
    // Skips the three-column line number and its space; the next 11 characters are address, space,
    // word and four spaces.
    EXPECT_EQ(test::listingRow(a, kLines[address]).substr(4, 11),
              cellFor(static_cast<std::int64_t>(address), kWords[address]));
  }
  EXPECT_EQ(a.errorCount, 0);
  EXPECT_EQ(a.locationCounter, 11);
}

// Each statement is appended to the map program as line 14, at address 0B.
TEST(Mux, StatementsAfterTheMap) {
  // A refused mux_sel falls back to 9D00, the same word as mux_sel 0 and mux_clr, so only the
  // message tells them apart. A label statement in error keeps its opcode with zero address bits,
  // as in 9C80 for mux_ld_end. A semicolon counts as a label name, hence "label not found" rather
  // than "no label".
  constexpr test::StatementRow kRows[] = {
      {"mux_sel 0", 0x9D00, ""},
      {"mux_sel 9", 0x9D09, ""},
      {"mux_sel 1001B", 0x9D09, ""},
      {"mux_sel 16", 0x9D10, ""},
      {"mux_sel 10H", 0x9D10, ""},
      {"mux_sel 10000b", 0x9D10, ""},
      {"mux_sel 007", 0x9D07, ""},
      {"mux_sel 10", 0x9D00, "LED number outside range"},
      {"mux_sel 11", 0x9D00, "LED number outside range"},
      {"mux_sel 12", 0x9D00, "LED number outside range"},
      {"mux_sel 13", 0x9D00, "LED number outside range"},
      {"mux_sel 14", 0x9D00, "LED number outside range"},
      {"mux_sel 15", 0x9D00, "LED number outside range"},
      {"mux_sel 17", 0x9D00, "LED number outside range"},
      {"mux_sel 31", 0x9D00, "LED number outside range"},
      {"mux_sel -1", 0x9D00, "LED number outside range"},
      {"mux_sel 65536", 0x9D00, "LED number outside range"},  // replaces "too big number"
      {"mux_sel 4294967312", 0x9D10, ""},                     // numbers keep their low 32 bits
      {"mux_sel", 0x9D00, "LED number outside range"},
      {"mux_sel x", 0x9D00, "LED number outside range"},
      {"mux_sel ;1", 0x9D00, "LED number outside range"},
      {"mux_sel 3, 4", 0x9D03, ""},
      {"mux_ld_start tbl", 0x9E09, ""},
      {"mux_ld_start TBL", 0x9E09, ""},
      {"mux_ld_start tbl, 5", 0x9E09, ""},
      {"mux_ld_start", 0x9E00, "no label"},
      {"mux_ld_start nowhere", 0x9E00, "label not found"},
      {"mux_ld_start ; x", 0x9E00, "label not found"},
      {"mux_map_start tblend", 0x9C0A, ""},
      {"mux_map_start", 0x9C00, "no label"},
      {"mux_ld_end tbl", 0x9C89, ""},
      {"mux_ld_end nowhere", 0x9C80, "label not found"},
      {"mux_ld_addr tbl", 0x9F09, ""},
      {"mux_ld_addr", 0x9F00, "no label"},
      {"mux_map_addr tblend", 0x9F8A, ""},
      {"mux_map_addr nowhere", 0x9F80, "label not found"},
      {"mux_clr", 0x9D00, ""},
      {"mux_clr 5", 0x9D00, ""},
      {"mux_map_next", 0x9D80, ""},
      {"mux_ld_next 3", 0x9D81, ""},
      {"mux_map_prev", 0x9DC0, ""},
      {"mux_ld_prev x, y", 0x9DC1, ""},
  };
  test::expectStatements(kRows, {std::string(kMap), "\n", 14, 0x0B, 12});
}

// The label group stores the low 7 bits of the absolute address, never touching the
// opcode, wherever the label and the statement sit.
TEST(Mux, AbsoluteAddressInSevenBits) {
  // After ds 20 the two mux statements take 20 and 21, so early is 22, or 16 hex. The ds 107 then
  // covers 23 to 129 and puts high at 130, which is 82 hex. A label beyond the 96 words is no
  // error here.
  const Assembly a = assembleText(
      "ds 20\n"
      ".segment late\n"
      "mux_ld_start early\n"
      "mux_map_addr high\n"
      "early: rst\n"
      "ds 107\n"
      "high: rst\n");
  EXPECT_EQ(a.program.words[20], 0x9E16);  // early = 22, not 22 - 20
  EXPECT_EQ(a.program.words[21], 0x9F82);  // high = 130, low 7 bits 2
  EXPECT_EQ(a.errorCount, 0);
}

// The four faulty statements fill addresses 0 to 3, so the label must be 4 and its word 9F04; a
// sizing pass that skipped one would lower it.
TEST(Mux, FaultyStatementsTakeOneWordEach) {
  const Assembly a = assembleText(
      "mux_sel 12\n"
      "mux_ld_start\n"
      "mux_map_addr nowhere\n"
      "mux_sel\n"
      "here: mux_ld_addr here\n");
  EXPECT_EQ(a.errorCount, 4);
  EXPECT_EQ(a.locationCounter, 5);
  EXPECT_EQ(a.program.words[4], 0x9F04);
}

}  // namespace
}  // namespace nimtor
