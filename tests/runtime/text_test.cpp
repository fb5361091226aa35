/*
 * Checks the number and text helpers against fixed inputs and expected results, mostly in tables
 * whose loops put the input in the trace so that a failing row can be told apart.
 */
#include "runtime/text.hpp"

#include <gtest/gtest.h>

namespace nimtor {
namespace {

TEST(intToHex, PadsAndWidens) {
  struct Row {
    std::int64_t value;
    int digits;
    std::string_view text;
  };
  // The digit count is a minimum: 300 in 2 digits still gives 12C. A negative value shows its low
  // 32 bits, so -3 gives FFFFFFFD although 4 digits are asked for.
  constexpr Row kRows[] = {
      {5, 2, "05"},   {0x9D00, 4, "9D00"}, {300, 2, "12C"},     {0, 4, "0000"},
      {255, 2, "FF"}, {-1, 4, "FFFFFFFF"}, {-3, 4, "FFFFFFFD"}, {0x1'0000'0000, 2, "100000000"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(intToHex(r.value, r.digits), r.text);
  }
}

TEST(intToStr, Digits) {
  EXPECT_EQ(intToStr(0), "0");
  EXPECT_EQ(intToStr(1000), "1000");
  EXPECT_EQ(intToStr(-96), "-96");
  EXPECT_EQ(intToStr(9'223'372'036'854'775'807), "9223372036854775807");
}

TEST(changeFileExt, ReplacesOnlyTheLastComponentsExtension) {
  struct Row {
    std::string_view path;
    std::string_view hex;
  };
  // A dot counts only after the last slash, but there even a leading one does: .hidden becomes
  // .hex.
  constexpr Row kRows[] = {
      {"prog", "prog.hex"},
      {"prog.src", "prog.hex"},
      {"a.b.src", "a.b.hex"},
      {"dir.v2/prog", "dir.v2/prog.hex"},
      {"dir.v2/sub/prog.s", "dir.v2/sub/prog.hex"},
      {".hidden", ".hex"},
      {"prog.", "prog.hex"},
      {"my prog.src", "my prog.hex"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(changeFileExt(r.path, ".hex"), r.hex);
  }
}

TEST(roundTo, NearestWholeNumberHalvesAwayFromZero) {
  struct Row {
    double value;
    double whole;
  };
  // 2.5 tells this rule from rounding halves to even, which would give 2.
  constexpr Row kRows[] = {
      {2.048, 2}, {30.72, 31}, {31.4999, 31}, {1.5, 2}, {2.5, 3}, {31.5, 32}, {0.0, 0}, {0.49, 0},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(roundTo(r.value, 0), r.whole);
  }
}

}  // namespace
}  // namespace nimtor
