// set_pwm, ld, add and sub: the code word in the listing cell and in the image, the
// message, and that every statement, sound or not, takes exactly one word.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::crlfLines;
using test::expectStatements;
using test::listingRow;
using test::messageFor;
using test::StatementRow;
using test::StatementSite;

// Each statement stands at address 0 and is followed by a fixed one-word statement,
// which must land at address 1 whatever happened to the first.
const StatementSite kFollowed{"", "\nmux_clr\n", 1, 0, 2};

void expectStatementsAndNext(std::initializer_list<StatementRow> rows) {
  expectStatements(rows, kFollowed);
  for (const StatementRow& r : rows) {
    SCOPED_TRACE(std::string(r.statement));
    const Assembly a = assembleText(std::string(r.statement) + kFollowed.after);
    EXPECT_EQ(listingRow(a, 2), "  2 01 9D00    mux_clr");
    EXPECT_EQ(a.program.words[1], 0x9D00);
    if (!r.message.empty()) {
      const std::vector<std::string> lines = crlfLines(a.list);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1], "error                          ^^^" + std::string(r.message));
    }
  }
}

TEST(SetPwm, SoundWords) {
  expectStatementsAndNext({
      {"set_pwm 0", 0x4000, ""},
      {"set_pwm 255", 0x40FF, ""},
      {"set_pwm 80h", 0x4080, ""},
      {"set_pwm 10000000b", 0x4080, ""},
      {"set_pwm 0x10h", 0x4010, ""},
      {"set_pwm 4294967296", 0x4000, ""},
      {"set_pwm ra", 0x8460, ""},
      {"set_pwm rb", 0x8461, ""},
      {"set_pwm rc", 0x8462, ""},
      {"set_pwm rd", 0x8463, ""},
      {"set_pwm 255, 3", 0x40FF, ""},
      {"set_pwm rd ; full", 0x8463, ""},
  });
}

// A rejected number is stored as the parser returned it; a negative one shows all 32
// bits in the cell and its low 16 bits in the image.
TEST(SetPwm, RejectedNumberBecomesTheWord) {
  expectStatementsAndNext({
      {"set_pwm", 0x0000, "no argument"},
      {"set_pwm 256", 0x0100, "wrong argument"},
      {"set_pwm 300", 0x012C, "wrong argument"},
      {"set_pwm 65535", 0xFFFF, "wrong argument"},
      {"set_pwm 99999", 0xFFFF, "wrong argument"},
      {"set_pwm 10000h", 0xFFFF, "wrong argument"},
      {"set_pwm RA", 0xFFFF, "wrong argument", "FFFFFFFF"},
      {"set_pwm re", 0xFFFF, "wrong argument", "FFFFFFFF"},
      {"set_pwm ; dim", 0xFFFF, "wrong argument", "FFFFFFFF"},
      {"set_pwm 102b", 0xFFFF, "wrong argument", "FFFFFFFF"},
      {"set_pwm -1", 0xFFFF, "wrong argument", "FFFFFFFF"},
      {"set_pwm -3", 0xFFFD, "wrong argument", "FFFFFFFD"},
      {"set_pwm -256", 0xFF00, "wrong argument", "FFFFFF00"},
      {"set_pwm 4294967295", 0xFFFF, "wrong argument", "FFFFFFFF"},
  });
}

TEST(Ld, SoundWords) {
  expectStatementsAndNext({
      {"ld ra, 10", 0x900A, ""},
      {"ld rb, 0FFh", 0x94FF, ""},
      {"ld rc, 101b", 0x9805, ""},
      {"ld rd, 255", 0x9CFF, ""},
      {"ld ra, 0", 0x9000, ""},
      {"ld ra 10", 0x900A, ""},
      {"ld ra,,10", 0x900A, ""},
      {"ld\tra,\t10", 0x900A, ""},
      {"ld ra, 10, 20", 0x900A, ""},
      {"ld ra, 10 ; count", 0x900A, ""},
  });
}

TEST(Ld, Errors) {
  expectStatementsAndNext({
      {"ld", 0x0000, "no variable"},
      {"ld re, 5", 0x0000, "wrong variable"},
      {"ld RA, 5", 0x0000, "wrong variable"},
      {"ld ; x", 0x0000, "wrong variable"},
      {"ld ra", 0x0000, "no data"},
      {"ld ra, 256", 0x0000, "data format"},
      {"ld ra, 99999", 0x0000, "data format"},
      {"ld ra, -5", 0x0000, "data format"},
      {"ld ra, x", 0x0000, "data format"},
      {"ld ra, rb", 0x0000, "data format"},
      {"ld ra, ; x", 0x0000, "data format"},
      {"ld ra, FFFFFFFFh", 0x0000, "data format"},
  });
}

TEST(AddSub, SoundWords) {
  expectStatementsAndNext({
      {"add ra, 1", 0x9101, ""},
      {"add rc, 20h", 0x9920, ""},
      {"add rd, 255", 0x9DFF, ""},
      {"add ra, ra, ra", 0x9300, ""},
      {"add rb, rc, rd", 0x970B, ""},
      {"add rd, ra, rb", 0x9F01, ""},
      {"add ra, rb, rc, rd", 0x9306, ""},
      {"sub ra, 1", 0x9201, ""},
      {"sub rb, 7", 0x9607, ""},
      {"sub rd, 255", 0x9EFF, ""},
      {"sub ra, ra, rb", 0x9311, ""},
      {"sub rb, rc, rd", 0x971B, ""},
      {"sub rd, rd, rd", 0x9F1F, ""},
      {"sub rc rb ra", 0x9B14, ""},
  });
}

TEST(AddSub, Errors) {
  expectStatementsAndNext({
      {"add", 0x0000, "no variable"},
      {"sub", 0x0000, "no variable"},
      {"add re, 1", 0x0000, "wrong variable"},
      {"sub Rb, 1", 0x0000, "wrong variable"},
      {"add ra", 0x0000, "no data"},
      {"sub rd", 0x0000, "no data"},
      {"add ra, rb", 0x0000, "argument missing"},
      {"sub ra, rb", 0x0000, "argument missing"},
      {"add ra, rb, 5", 0x0000, "argument missing"},
      {"sub ra, rb, RC", 0x0000, "argument missing"},
      {"add ra, 300", 0x0000, "data format"},
      {"sub ra, 65536", 0x0000, "data format"},
      {"sub ra, -1", 0x0000, "data format"},
      {"add ra, x", 0x0000, "data format"},
      {"add ra, RB", 0x0000, "data format"},
      {"sub rb, ; x", 0x0000, "data format"},
  });
}

// A number that is negative or unreadable stores no word, yet the statement keeps its
// address: the labels counted in the sizing pass, the listing addresses and the stored
// words stay in step.
TEST(Arithmetic, FaultyStatementStillTakesItsWord) {
  constexpr std::string_view kFaulty[] = {
      "ld ra, x", "ld ra, -5", "ld ra, rb", "add ra, x", "add rc, -1", "sub ra, -1", "sub rb, ;",
  };
  for (std::string_view faulty : kFaulty) {
    SCOPED_TRACE(std::string(faulty));
    const std::string line1(faulty);
    const Assembly a = assembleText(line1 +
                                    "\n"
                                    "after: mux_clr\n"
                                    ".segment s\n"
                                    "mux_ld_start after\n");
    EXPECT_EQ(listingRow(a, 1), "  1 00 0000    " + line1);
    EXPECT_EQ(messageFor(a, 1), "data format");
    EXPECT_EQ(listingRow(a, 2), "  2 01 9D00    after: mux_clr");
    EXPECT_EQ(listingRow(a, 3), "  3 02         .segment s");
    EXPECT_EQ(listingRow(a, 4), "  4 02 9E01    mux_ld_start after");
    EXPECT_EQ(a.program.words[0], 0x0000);
    EXPECT_EQ(a.program.words[1], 0x9D00);
    EXPECT_EQ(a.program.words[2], 0x9E01);
    EXPECT_EQ(a.program.words[3], 0x0000);
    EXPECT_EQ(a.locationCounter, 3);
    EXPECT_EQ(a.errorCount, 1);
    EXPECT_NE(a.list.find("Labels:\r\nafter = 01\r\n"), std::string::npos);
    EXPECT_NE(a.list.find("Segments:\r\ns = 02\r\n"), std::string::npos);
    EXPECT_NE(a.list.find("Free memory: 93\r\n"), std::string::npos);
  }
}

// A branch measures its target from the segment; a faulty ld before both must not shift
// the one against the other.
TEST(Arithmetic, BranchAfterFaultyLdReachesItsLabel) {
  const Assembly a = assembleText(
      "ld ra, x\n"
      "ld rb, -1\n"
      "top: set_pwm 10\n"
      "branch 3, top\n"
      "mux_ld_start top\n");
  EXPECT_EQ(listingRow(a, 3), "  3 02 400A    top: set_pwm 10");
  EXPECT_EQ(listingRow(a, 4), "  4 03 A182    branch 3, top");
  EXPECT_EQ(listingRow(a, 5), "  5 04 9E02    mux_ld_start top");
  EXPECT_EQ(a.program.words[2], 0x400A);
  EXPECT_EQ(a.program.words[3], 0xA182);
  EXPECT_EQ(a.program.words[4], 0x9E02);
  EXPECT_EQ(messageFor(a, 4), "");
  EXPECT_EQ(a.errorCount, 2);
}

}  // namespace
}  // namespace nimtor
