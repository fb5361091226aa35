// What each bundled example does on the engines, worked out by hand from its statements:
// a wait of 0.25 s is 16 steps of 32 ticks (512 ticks), `ramp 0.125, 255` is 255 steps of
// one tick, and so on, as each test says. The outputs file is reduced to each output's
// turning points, which is what a person checks an animation by.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/program.hpp"

namespace nimtor::test {
namespace {

struct Row {
  std::int64_t tick = 0;
  std::array<int, 10> levels{};  // LED 1 to 9, aux
};

struct ExampleRun {
  std::vector<Row> rows;
  std::string events;  // rows after the header
  bool errors = false;
};

ExampleRun runExample(std::string_view name, double seconds) {
  std::ifstream in(std::filesystem::path(NIMTOR_SOURCE_DIR) / "examples" / std::string(name),
                   std::ios::binary);
  const std::string source(std::istreambuf_iterator<char>(in), {});
  EXPECT_FALSE(source.empty()) << name;
  const Program program = assembleProgram(source);
  std::ostringstream csv;
  std::ostringstream events;
  sim::OutputCsv csvWriter(csv);
  sim::EventCsv eventWriter(events);
  sim::Fanout both({&csvWriter, &eventWriter});
  sim::Options options;
  options.seconds = seconds;
  ExampleRun run;
  run.errors = sim::simulate(program.words, program.starts, options, both).errors;
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    Row row;
    std::istringstream cells(line);
    std::string cell;
    std::getline(cells, cell, ',');
    row.tick = std::stoll(cell);
    for (int& level : row.levels) {
      std::getline(cells, cell, ',');
      level = std::stoi(cell);
    }
    run.rows.push_back(row);
  }
  const std::string text = events.str();
  run.events = text.substr(text.find('\n') + 1);
  return run;
}

using Point = std::pair<std::int64_t, int>;  // tick, level

// The output's first and last level and every level at which it turns from rising to
// falling or back.
std::vector<Point> turningPoints(const ExampleRun& run, std::size_t output) {
  std::vector<Point> changes;
  for (const Row& row : run.rows)
    if (changes.empty() || row.levels[output] != changes.back().second)
      changes.emplace_back(row.tick, row.levels[output]);
  std::vector<Point> turns;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const bool ends = i == 0 || i + 1 == changes.size();
    if (ends ||
        (changes[i].second > changes[i - 1].second) != (changes[i + 1].second > changes[i].second))
      turns.push_back(changes[i]);
  }
  return turns;
}

void expectDark(const ExampleRun& run, std::size_t from, std::size_t to) {
  for (std::size_t o = from; o < to; ++o) {
    SCOPED_TRACE("output " + std::to_string(o + 1));
    EXPECT_EQ(turningPoints(run, o), (std::vector<Point>{{0, 0}}));
  }
}

// LED 1 is on for 0.25 s (512 ticks) every 0.5 s, ten times, and the engine ends after
// the last off time: 10 × 1024 ticks = 5 s.
TEST(ExampleRuns, BlinkTurnsLedOneOnTenTimes) {
  const ExampleRun run = runExample("blink.src", 10);
  const std::vector<Point> led1 = {
      {0, 255},    {512, 0},    {1024, 255}, {1536, 0},   {2048, 255}, {2560, 0},   {3072, 255},
      {3584, 0},   {4096, 255}, {4608, 0},   {5120, 255}, {5632, 0},   {6144, 255}, {6656, 0},
      {7168, 255}, {7680, 0},   {8192, 255}, {8704, 0},   {9216, 255}, {9728, 0},
  };
  EXPECT_EQ(turningPoints(run, 0), led1);
  expectDark(run, 1, 10);
  EXPECT_EQ(run.events, "10240,1,end,06\n");
  EXPECT_FALSE(run.errors);
}

// LEDs 1 to 3 together. A breath: 200 steps of 15 ticks up from 24 to 224 (3000 ticks),
// a hold of 19 × 32 = 608, 3000 down, a rest of 29 × 32 = 928: 7536 ticks, six times.
// Then five flourish passes of 60, 55, 50, 45 and 40 steps of 4, 10, 16, 22 and 28 ticks,
// up and down; the sixth would step 34 & 31 = 2 ticks, so ra = 34 ends it. The last
// step down and set_pwm 0 share tick 52616.
TEST(ExampleRuns, BreatheRisesAndFallsSixTimesThenFlourishes) {
  const ExampleRun run = runExample("breathe.src", 30);
  const std::vector<Point> led = {
      {0, 24},     {3000, 224},  {6608, 24},  {10536, 224}, {14144, 24}, {18072, 224},
      {21680, 24}, {25608, 224}, {29216, 24}, {33144, 224}, {36752, 24}, {40680, 224},
      {44288, 24}, {45456, 84},  {45696, 24}, {46246, 79},  {46796, 24}, {47596, 74},
      {48396, 24}, {49386, 69},  {50376, 24}, {51496, 64},  {52616, 0},
  };
  for (std::size_t o = 0; o < 3; ++o) {
    SCOPED_TRACE("LED " + std::to_string(o + 1));
    EXPECT_EQ(turningPoints(run, o), led);
  }
  expectDark(run, 3, 10);
  EXPECT_EQ(run.events, "52616,1,interrupt,14\n52616,1,end,14\n");
  EXPECT_FALSE(run.errors);
}

// A beat lasts as long as the master's ramps: 255 steps of one tick up and 255 of three
// down, 1020 ticks. Every beat starts on all three engines at once: LED 1 peaks 255
// ticks in; LED 2 waits 128 ticks, peaks 255 later and is dark again after 510 more;
// LED 3 flashes for 128 ticks on every fourth beat. After 20 beats (20400 ticks) the
// master interrupts and starts over; at 10 s (20480) its ramp has reached 80.
TEST(ExampleRuns, SyncKeepsTheEnginesInStep) {
  constexpr std::int64_t kBeat = 1020;
  const ExampleRun run = runExample("sync.src", 10);
  std::vector<Point> led1 = {{0, 0}};
  std::vector<Point> led2 = {{0, 0}};
  for (std::int64_t beat = 0; beat < 20; ++beat) {
    led1.insert(led1.end(), {{kBeat * beat + 255, 255}, {kBeat * beat + 1020, 0}});
    led2.insert(led2.end(), {{kBeat * beat + 383, 255}, {kBeat * beat + 893, 0}});
  }
  led1.emplace_back(20480, 80);
  const std::vector<Point> led3 = {
      {0, 0},     {3060, 255},  {3188, 0},  {7140, 255},  {7268, 0},  {11220, 255},
      {11348, 0}, {15300, 255}, {15428, 0}, {19380, 255}, {19508, 0},
  };
  EXPECT_EQ(turningPoints(run, 0), led1);
  EXPECT_EQ(turningPoints(run, 1), led2);
  EXPECT_EQ(turningPoints(run, 2), led3);
  expectDark(run, 3, 10);
  EXPECT_EQ(run.events, "20400,1,interrupt,0A\n");
  EXPECT_FALSE(run.errors);
}

// One dot at a time: each pulse is 255 one-tick steps up and 255 down (510 ticks), over
// LEDs 1..6, back to 2, then 3, 5, 3, 1; then all six flash twice for 256 ticks each.
TEST(ExampleRuns, ChaserWalksTheDotThenFlashesAll) {
  const ExampleRun run = runExample("chaser.src", 10);
  std::vector<std::pair<std::int64_t, std::vector<int>>> full;  // tick, LEDs at 255
  for (const Row& row : run.rows) {
    std::vector<int> lit;
    std::vector<int> atFull;
    for (std::size_t o = 0; o < row.levels.size(); ++o) {
      const int led = static_cast<int>(o) + 1;
      if (row.levels[o] > 0) lit.push_back(led);
      if (row.levels[o] == 255) atFull.push_back(led);
    }
    if (row.tick < 7140) {
      EXPECT_LE(lit.size(), 1u) << "tick " << row.tick;
    }
    if (!atFull.empty()) full.emplace_back(row.tick, atFull);
  }
  const std::vector<int> all = {1, 2, 3, 4, 5, 6};
  const std::vector<std::pair<std::int64_t, std::vector<int>>> expected = {
      {255, {1}},  {765, {2}},  {1275, {3}}, {1785, {4}}, {2295, {5}}, {2805, {6}},
      {3315, {5}}, {3825, {4}}, {4335, {3}}, {4845, {2}}, {5355, {3}}, {5865, {5}},
      {6375, {3}}, {6885, {1}}, {7140, all}, {7652, all},
  };
  EXPECT_EQ(full, expected);
  ASSERT_FALSE(run.rows.empty());
  EXPECT_EQ(run.rows.back().tick, 7908);  // the second flash ends
  EXPECT_EQ(run.rows.back().levels, (std::array<int, 10>{}));
  EXPECT_EQ(run.events, "8164,1,end,1E\n");
  EXPECT_FALSE(run.errors);
}

}  // namespace
}  // namespace nimtor::test
