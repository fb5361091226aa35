// The operand codes both ways: what an encoder packs, the decoder and the simulator must
// read back as the same time, increment or address.
#include "isa/operand_codes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace nimtor {
namespace {

TEST(StepTime, LimitsAndClamp) {
  struct Row {
    float seconds;
    std::optional<StepTime> time;  // none: "too long time"
    std::int64_t ticks;
  };
  const Row kRows[] = {
      {0.0f, StepTime{0, 0}, 0},
      {1.0f / 2048, StepTime{0, 1}, 1},
      {0.0146484375f, StepTime{0, 30}, 30},  // 30 fine steps exactly
      {0.0155f, StepTime{0, 31}, 31},
      {1.0f / 64, StepTime{1, 1}, 32},
      {0.484375f, StepTime{1, 31}, 992},  // 31 coarse steps exactly
      {0.4999999f, StepTime{1, 31}, 992},
      {0.5f, std::nullopt, 0},
      {-1e-30f, std::nullopt, 0},
      {1e30f, std::nullopt, 0},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.seconds);
    const std::optional<StepTime> time = encodeStepTime(r.seconds);
    ASSERT_EQ(time.has_value(), r.time.has_value());
    if (!time) continue;
    EXPECT_EQ(time->prescale, r.time->prescale);
    EXPECT_EQ(time->count, r.time->count);
    EXPECT_EQ(stepTicks(*time), r.ticks);
  }
}

TEST(StepTime, TextIsTheExactDecimalOfTheSteps) {
  struct Row {
    StepTime time;
    unsigned steps;
    std::string_view text;
  };
  constexpr Row kRows[] = {
      {{0, 0}, 1, "0"},
      {{0, 1}, 1, "0.00048828125"},
      {{1, 16}, 1, "0.25"},
      {{1, 31}, 255, "123.515625"},
      {{0, 31}, 2, "0.0302734375"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(stepTimeText(r.time, r.steps), r.text);
    // The text reads back as the same steps.
    const std::optional<StepTime> back =
        encodeStepTime(std::stof(std::string(r.text)) / static_cast<float>(r.steps));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, r.time.count);
  }
}

TEST(OperandCodes, IncrementTargetSkipAndAddress) {
  EXPECT_EQ(encodeIncrement(255), 0x0FFu);
  EXPECT_EQ(encodeIncrement(-255), 0x1FFu);
  EXPECT_EQ(encodeIncrement(-1), 0x101u);
  EXPECT_EQ(encodeIncrement(0), 0x000u);
  EXPECT_FALSE(encodeIncrement(256));
  EXPECT_FALSE(encodeIncrement(-256));
  EXPECT_TRUE(decodeIncrement(0x1FF).negative);
  EXPECT_EQ(decodeIncrement(0x1FF).magnitude, 255u);
  EXPECT_FALSE(decodeIncrement(0x005).negative);

  EXPECT_EQ(encodeTarget(0x00, 0x05), 0x7Bu);  // a label before the segment's start
  EXPECT_EQ(encodeTarget(0x06, 0x05), 0x01u);
  EXPECT_EQ(decodeTarget(0x01, 0x05), 0x06);

  EXPECT_EQ(encodeSkip(0x03, 0x01), 1);
  EXPECT_EQ(encodeSkip(0x02, 0x01), 0);
  EXPECT_EQ(encodeSkip(0x01, 0x01), -1);
  EXPECT_EQ(encodeSkip(0x81, 0x00), 0);  // the label's address counts modulo 128
  EXPECT_EQ(decodeSkip(3, 0x06), 0x0A);

  EXPECT_EQ(encodeAddress(0x85), 0x05u);
}

}  // namespace
}  // namespace nimtor
