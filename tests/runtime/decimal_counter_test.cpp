/*
 * Checks that a counter's text equals the plain decimal form of the number asked for, first
 * counting up by ones and then in jumps. Each test keeps one counter throughout, so whatever an
 * earlier call leaves behind can affect the next.
 */
#include "runtime/decimal_counter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimtor {
namespace {

TEST(DecimalCounter, StepsAcrossEveryCarry) {
  DecimalCounter counter;
  for (std::int64_t n = 1; n <= 100'001; ++n) {
    const std::string expected = std::to_string(n);
    ASSERT_EQ(counter.text(n), expected);
  }
}

TEST(DecimalCounter, JumpsAndRepeatsAreFormattedAnew) {
  DecimalCounter counter;
  struct Row {
    std::int64_t value;
    std::string_view text;
  };
  // 1000 comes twice for the repeat, and 7 to 8 is a single step right after a jump down.
  constexpr Row kRows[] = {
      {999, "999"},
      {1000, "1000"},
      {1000, "1000"},
      {7, "7"},
      {8, "8"},
      {99'999'999'999, "99999999999"},
      {100'000'000'000, "100000000000"},
      {0, "0"},
      {1, "1"},
      {9'223'372'036'854'775'807, "9223372036854775807"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(counter.text(r.value), r.text);
  }
}

}  // namespace
}  // namespace nimtor
