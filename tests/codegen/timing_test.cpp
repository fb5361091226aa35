// wait and ramp: step-time rule, prescale choice, increments and the variable form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "asm/report.hpp"
#include "support/assembly.hpp"

namespace nimtor {
namespace {

using Row = test::StatementRow;

void expectStatement(const Row& r) {
  test::expectStatements({r});
}

TEST(Wait, StepCountsAndPrescale) {
  constexpr Row kRows[] = {
      {"wait 0", 0x0000, ""},
      {"wait 0.001", 0x0400, ""},
      {"wait 1e-3", 0x0400, ""},
      {"wait 0.005", 0x1400, ""},
      {"wait 0.01", 0x2800, ""},
      {"wait 0.015", 0x3E00, ""},
      {"wait 0.0156", 0x3E00, ""},  // 31.95 rounds to 32, limited to 31
      {"wait 0.015625", 0x4200, ""},
      {"wait 0.02", 0x4200, ""},
      {"wait 0.1", 0x4C00, ""},
      {"wait 0.25", 0x6000, ""},
      {"wait 0.49", 0x7E00, ""},
      {"wait 0.499", 0x7E00, ""},
      {"wait 0.5", 0x0000, "too long time"},
      {"wait -0.1", 0x0000, "too long time"},
      {"wait 7", 0x0000, "too long time"},
      {"wait", 0x0000, "no argument"},
      {"wait abc", 0x0000, ""},
      {"wait -0", 0x0000, ""},  // a signed zero is not below 0
  };
  test::expectStatements(kRows);
}

TEST(Wait, ReadsTimesAsDecimalTextOnly) {
  constexpr Row kRows[] = {
      {"wait 0.1s", 0x4C00, ""},  // the rest of the token is ignored
      {"wait +0.1", 0x4C00, ""},
      {"wait .1", 0x4C00, ""},
      {"wait 100e-3", 0x4C00, ""},
      {"wait 1.E-1", 0x4C00, ""},
      {"wait 0.25;", 0x6000, ""},
      {"wait 0x1p-3", 0x0000, ""},  // no hexadecimal floats: reads the 0
      {"wait 0x10", 0x0000, ""},
      {"wait nan", 0x0000, ""},  // no number at all
      {"wait inf", 0x0000, ""},
      {"wait -inf", 0x0000, ""},
      {"wait infinity", 0x0000, ""},
      {"wait .", 0x0000, ""},
      {"wait +", 0x0000, ""},
      {"wait -.", 0x0000, ""},
      {"wait e5", 0x0000, ""},
      {"wait ;", 0x0000, ""},
      {"wait 1e50", 0x0000, "too long time"},  // beyond float: infinity
      {"wait 1e999999999999", 0x0000, "too long time"},
      {"wait 99999999999999999999999999999999999999999", 0x0000, "too long time"},
      {"wait -1e50", 0x0000, "too long time"},
      {"wait 1e-50", 0x0000, ""},  // below float: zero
      {"wait 0.000000000000000000000000000000000000000000000000001", 0x0000, ""},
      {"wait 1e-999999999999", 0x0000, ""},
      {"wait 1e", 0x0000, "too long time"},  // an incomplete exponent is ignored: 1 s
      {"wait 0.1e-x", 0x4C00, ""},
  };
  test::expectStatements(kRows);
}

// The time is the float nearest to the decimal text, not a double rounded again to float.
TEST(Wait, TimeIsCorrectlyRoundedToSinglePrecision) {
  // Just below the midpoint between 0.5 and the float under it: correctly rounded it is
  // 0.49999997 (count 31); rounded via double it would land on the midpoint and tie to 0.5.
  expectStatement({"wait 0.4999999850988388061523437", 0x7E00, ""});
  // Just above that midpoint: 0.5, too long.
  expectStatement({"wait 0.4999999850988388061523438", 0x0000, "too long time"});
  // Nearest float to 0.015624999 is below 1/64: fine steps, 31.99 limited to 31.
  expectStatement({"wait 0.015624999", 0x3E00, ""});
  // Nearest float to 0.0156249999 is 1/64 itself: coarse steps, count 1.
  expectStatement({"wait 0.0156249999", 0x4200, ""});
}

// An exact half rounds away from zero; 31.5 gives 31 either way.
TEST(Wait, ExactHalvesRoundAwayFromZero) {
  constexpr Row kRows[] = {
      {"wait 0.0234375", 0x4400, ""},       // 1.5 steps of 1/64 s: 2
      {"wait 0.0390625", 0x4600, ""},       // 2.5: 3
      {"wait 0.000244140625", 0x0200, ""},  // 0.5 steps of 1/2048 s: 1
      {"wait 0.001220703125", 0x0600, ""},  // 2.5: 3
      {"wait 0.015380859375", 0x3E00, ""},  // 31.5: 32, limited to 31
      {"wait 0.4921875", 0x7E00, ""},       // 31.5 with prescale
      {"wait 0.000244", 0x0000, ""},        // just under a half: 0
  };
  test::expectStatements(kRows);
}

TEST(RampImmediate, DividesTheTimeByTheIncrement) {
  constexpr Row kRows[] = {
      {"ramp 0.5, 100", 0x1464, ""},
      {"ramp 2, 255", 0x20FF, ""},
      {"ramp 1, -128", 0x2180, ""},
      {"ramp 3, -255", 0x31FF, ""},
      {"ramp 1, 64", 0x4240, ""},
      {"ramp 0.2, -5", 0x4705, ""},
      {"ramp 10, 255", 0x46FF, ""},
      {"ramp 0.1, -1", 0x4D01, ""},
      {"ramp 100, 255", 0x72FF, ""},
      {"ramp 0.1, 0", 0x4C00, ""},
      {"ramp 0.046875, 2", 0x4402, ""},  // 0.0234375 per step: 1.5 rounds to 2
      {"ramp 0.1 1", 0x4C01, ""},
      {"ramp 5, 10", 0x000A, "too long time"},
      {"ramp 200, 255", 0x00FF, "too long time"},
      {"ramp -1, -1", 0x0101, "too long time"},
      {"ramp 0.1", 0x4C00, "no increment"},
      {"ramp 1", 0x0000, "too long time"},  // replaces "no increment"
      {"ramp 0.3, 256", 0x6600, "increment out of range"},
      {"ramp 0.3, -256", 0x6600, "increment out of range"},
      {"ramp 0.3, x", 0x6600, "wrong increment format"},
      {"ramp 1, x", 0x0000, "too long time"},
      {"ramp 0.1s, 2", 0x4602, ""},
      {"ramp 0x1p-3, 5", 0x0005, ""},  // time 0
      {"ramp 1e50, 5", 0x0005, "too long time"},
      {"ramp 1e-50, 1", 0x0001, ""},
      {"ramp", 0x0000, "no argument"},
  };
  test::expectStatements(kRows);
}

// Increments read like %d: sign and decimal digits, the rest ignored, never wrapped.
TEST(RampImmediate, ReadsIncrementsAsDecimalIntegers) {
  constexpr Row kRows[] = {
      {"ramp 0.1, +5", 0x4205, ""},
      {"ramp 0.1, 5x", 0x4205, ""},
      {"ramp 0.1, 005", 0x4205, ""},
      {"ramp 0.1, 5.9", 0x4205, ""},
      {"ramp 0.1, -0", 0x4C00, ""},
      {"ramp 0.1, 0FFh", 0x4C00, ""},  // no number suffixes here: reads 0
      {"ramp 0.1, 101b", 0x0465, ""},  // 101 steps
      {"ramp 0.1, 255", 0x02FF, ""},
      {"ramp 0.1, -255", 0x03FF, ""},
      {"ramp 0.1, 2147483648", 0x4C00, "increment out of range"},
      {"ramp 0.1, 4294967297", 0x4C00, "increment out of range"},  // would wrap to 1
      {"ramp 0.1, -4294967297", 0x4C00, "increment out of range"},
      {"ramp 0.1, 99999999999999999999999", 0x4C00, "increment out of range"},
      {"ramp 0.1, -", 0x4C00, "wrong increment format"},
      {"ramp 0.1, +-5", 0x4C00, "wrong increment format"},
      {"ramp 0.1, ;5", 0x4C00, "wrong increment format"},
      {"ramp 0.1, ra", 0x4C00, "wrong increment format"},
  };
  test::expectStatements(kRows);
}

TEST(RampVariable, WordsAndMessages) {
  constexpr Row kRows[] = {
      {"ramp ra, 1, -rb", 0x8431, ""},
      {"ramp rb, 0, +rc", 0x8406, ""},
      {"ramp rc, 10, -ra", 0x8438, ""},
      {"ramp rd, 1, +rd", 0x842F, ""},
      {"ramp ra, pre, +rb", 0x8401, ""},
      {"ramp ra, 0, xrb", 0x8401, ""},  // any first character is the sign place
      {"ramp ra, 0, rb", 0x8400, "wrong 2nd variable"},
      {"ramp rb, 1, -x", 0x8434, "wrong 2nd variable"},
      {"ramp rb, 1, -Rb", 0x8434, "wrong 2nd variable"},
      {"ramp rb, 1, -", 0x8434, "wrong 2nd variable"},
      {"ramp rc, 1", 0x8428, "no 2nd argument"},
      {"ramp ra", 0x8400, "no prescale"},
      {"ramp xx, 1, -rb", 0x0000, "wrong variable"},
      {"ramp RA, 1, -rb", 0x0000, "wrong variable"},
      {"ramp nan, 1, -rb", 0x0000, "wrong variable"},
      {"ramp ;c, 1, -rb", 0x0000, "wrong variable"},
  };
  test::expectStatements(kRows);
}

TEST(Timing, WaitAndRampOfZeroIncrementAgree) {
  for (const std::string_view t : {"0", "0.003", "0.015625", "0.3", "0.49", "0.5", "1e-9"}) {
    SCOPED_TRACE(std::string(t));
    const Assembly wait = assembleText("wait " + std::string(t));
    const Assembly ramp = assembleText("ramp " + std::string(t) + ", 0");
    EXPECT_EQ(wait.program.words[0], ramp.program.words[0]);
    EXPECT_EQ(test::messageFor(wait, 1), test::messageFor(ramp, 1));
  }
}

// Faulty statements take one word each in both passes, so later labels keep their address.
TEST(Timing, FaultyStatementsTakeOneWordEach) {
  const Assembly a = assembleText(
      "wait\n"
      "wait 9\n"
      "ramp\n"
      "ramp 0.1, 999\n"
      "ramp xx, 1, -rb\n"
      "ramp ra\n"
      "next: wait 0.25\n"
      "mux_ld_start next\n");
  EXPECT_EQ(a.errorCount, 6);
  EXPECT_EQ(a.locationCounter, 8);
  EXPECT_EQ(a.program.words[6], 0x6000);
  EXPECT_EQ(a.program.words[7], 0x9E06);
  EXPECT_EQ(test::listingRow(a, 7), "  7 06 6000    next: wait 0.25");
}

}  // namespace
}  // namespace nimtor
