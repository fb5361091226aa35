// Flow control: rst, int, end, trigger, branch and the conditional jumps.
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

using Row = test::StatementRow;

// Two segments: start 00, over 03, top 05, again 06, done 0A; segments one 00, two 05.
constexpr std::string_view kTwoSegments =
    ".segment one\n"
    "start: trigger w1, s2\n"
    "jne ra, rb, over\n"
    "int\n"
    "over: branch 5, start\n"
    "end i, r\n"
    ".segment two\n"
    "top: trigger we\n"
    "again: jge rc, rd, done\n"
    "branch rb, again\n"
    "branch 63, top\n"
    "rst\n"
    "done: end r\n";

TEST(Flow, TwoSegmentProgram) {
  const Assembly a = assembleText(kTwoSegments);
  struct Word {
    int line;
    std::uint16_t word;
  };
  constexpr Word kWords[] = {
      {2, 0xE084}, {3, 0x8811},  {4, 0xC400},  {5, 0xA280},  {6, 0xD800},  {8, 0xF000},
      {9, 0x8C3B}, {10, 0x8605}, {11, 0xBF80}, {12, 0x0000}, {13, 0xC800},
  };
  std::int64_t address = 0;
  for (const Word& w : kWords) {
    SCOPED_TRACE(w.line);
    EXPECT_EQ(a.program.words[static_cast<std::size_t>(address)], w.word);
    EXPECT_EQ(test::listingRow(a, w.line).substr(4, 11), cellFor(address, w.word));
    ++address;
  }
  EXPECT_EQ(a.errorCount, 0);
  EXPECT_EQ(a.locationCounter, 11);
  EXPECT_EQ(a.console, "Free memory: 85\nErrors: 0\n");
}

// Each statement replaces the one at 06 (label `again`, segment base 05); a label `far`
// sits at 30.
TEST(Flow, StatementsInTheSecondSegment) {
  constexpr Row kRows[] = {
      {"jge rc, rd, done", 0x8C3B, ""},
      {"jne ra, rb, start", 0x8801, "only forward jump allowed"},
      {"je ra, rb, far", 0x8E01, "too long jump"},
      {"jl rb", 0x8A04, "no data"},
      {"jl r5, rb, done", 0x8A00, "wrong variable"},
      {"jl rb, r5, done", 0x8A04, "wrong variable"},
      {"jne ra, rb", 0x8801, "no label"},
      {"jne ra, rb, nowhere", 0x8801, "label not found"},
      {"jne", 0x8800, "no variables"},
      {"je rd, rc, DONE", 0x8E3E, ""},  // label names ignore case
      {"jl ra, ra, done, junk", 0x8A30, ""},
      {"jge ra, rb, ;c", 0x8C01, "label not found"},
      {"branch 64, top", 0xA000, "wrong loops number"},
      {"branch 3", 0xA180, "no label"},
      {"branch rc, nowhere", 0x8602, "label not found"},
      {"branch 2, start", 0xA17B, ""},  // 00 - 05 = -5: low 7 bits 7B
      {"branch ra, start", 0x87EC, ""},
      {"branch rd, done", 0x8617, ""},
      {"branch 0, done", 0xA005, ""},
      {"branch 63, over", 0xBFFE, ""},  // 03 - 05 = -2
      {"branch 1Fh, top", 0xAF80, ""},
      {"branch 111111b, top", 0xBF80, ""},
      {"branch -1, top", 0xA000, "wrong loops number"},
      {"branch 70000, top", 0xA000, "wrong loops number"},  // replaces "too big number"
      {"branch RA, top", 0xA000, "wrong loops number"},     // replaces "wrong dec format"
      {"branch ;c, top", 0xA000, "wrong loops number"},
      {"branch ra, x", 0x8600, "label not found"},  // a variable is tried first
      {"branch rd", 0x8603, "no label"},
      {"branch", 0xA000, "no argument"},
      {"end x, r", 0xC800, "wrong argument"},
      {"end ir", 0xD000, ""},
      {"end ri", 0xD000, ""},
      {"end reset", 0xC800, ""},
      {"end", 0xC000, ""},
      {"end ; stop here", 0xC000, ""},
      {"end ;x, i", 0xC000, ""},
      {"end r, ;x", 0xC800, ""},
      {"end i, r, x", 0xD800, ""},
      {"end i, x", 0xD000, "wrong argument"},
      {"end x, y", 0xC000, "wrong argument"},
      {"end I, R", 0xC000, "wrong argument"},
      {"trigger", 0xE000, "no argument"},
      {"trigger send1", 0xE042, ""},
      {"trigger w123e, s123e", 0xF3CE, ""},
      {"trigger W1", 0xE000, ""},
      {"trigger x", 0xE000, ""},
      {"trigger ; s1", 0xE002, ""},
      {"trigger w1, w2, s3", 0xE180, ""},
      {"trigger s1, w1", 0xE082, ""},
      {"trigger w4", 0xE000, ""},
      {"trigger wee2", 0xF100, ""},
      {"rst 5", 0x0000, ""},
      {"int x", 0xC400, ""},
  };
  const std::string before =
      ".segment one\nstart: trigger w1, s2\njne ra, rb, over\nint\nover: branch 5, start\n"
      "end i, r\n.segment two\ntop: trigger we\nagain: ";
  const std::string after =
      "\nbranch rb, again\nbranch 63, top\nrst\ndone: end r\nds 37\nfar: rst\n";
  test::expectStatements(kRows, {before, after, 9, 6, 0x31});
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.statement));
    const Assembly a = assembleText(before + std::string(r.statement) + after);
    EXPECT_EQ(a.program.words[0x0A], 0xC800);  // `done` did not move
  }
}

// Skip counts are measured from the jump's own address: 0 for the next word, 31 at most.
TEST(Flow, JumpReach) {
  struct Reach {
    std::string_view source;
    std::uint16_t word;
    std::string_view message;
  };
  constexpr Reach kRows[] = {
      {"jne ra, rb, next\nnext: rst\n", 0x8801, ""},
      {"self: jne ra, rb, self\n", 0x8801, "only forward jump allowed"},
      {"je rc, rd, far\nds 31\nfar: rst\n", 0x8FFB, ""},
      {"je rc, rd, far\nds 32\nfar: rst\n", 0x8E0B, "too long jump"},
      {"jl rb, ra, far\nds 30\nfar: rst\n", 0x8BE4, ""},
      // Crossing into another segment changes nothing.
      {"jge rd, rd, far\n.segment later\nrst\nfar: rst\n", 0x8C1F, ""},
  };
  for (const Reach& r : kRows) {
    SCOPED_TRACE(std::string(r.source));
    const Assembly a = assembleText(r.source);
    EXPECT_EQ(a.program.words[0], r.word);
    EXPECT_EQ(test::messageFor(a, 1), r.message);
  }
}

// A jump placed after the segment start encodes its skip from its own address, and a
// branch in a later segment to an earlier label still takes the low 7 bits.
TEST(Flow, SkipIgnoresSegmentBase) {
  const Assembly a = assembleText(
      "rst\nrst\nrst\n.segment s\nloop: jne ra, rb, out\nint\nbranch 1, loop\nout: end\n");
  EXPECT_EQ(a.program.words[3], 0x8821);  // 06 - 03 - 1 = 2
  EXPECT_EQ(a.program.words[5], 0xA080);  // 03 - 03 = 0
  EXPECT_EQ(a.errorCount, 0);
}

// Statements in error still take one word each, in both passes.
TEST(Flow, FaultyStatementsTakeOneWordEach) {
  const Assembly a = assembleText(
      "first: jne\n"
      "je ra\n"
      "jl ra, rb, nowhere\n"
      "jge ra, rb, first\n"
      "branch\n"
      "branch 99, first\n"
      "branch ra\n"
      "trigger\n"
      "end x\n"
      "target: rst\n"
      "branch 1, target\n");
  EXPECT_EQ(a.errorCount, 9);
  EXPECT_EQ(a.locationCounter, 11);
  EXPECT_EQ(a.program.words[10], 0xA089);  // target is still at 09
  EXPECT_EQ(test::listingRow(a, 10), " 10 09 0000    target: rst");
}

}  // namespace
}  // namespace nimtor
