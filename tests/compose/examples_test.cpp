// The bundled lights compose, and their programs draw them: levels at ticks worked out
// from the keyframes (times in ticks rounded, lines rounded, a half up), within the
// default tolerance of 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compose/composer.hpp"
#include "sim/program.hpp"
#include "sim/simulator.hpp"
#include "support/levels.hpp"

namespace nimtor::compose {
namespace {

std::string example(const std::string& name) {
  std::ifstream in(std::filesystem::path(NIMTOR_SOURCE_DIR) / "examples" / name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::Levels;

struct Sample {
  std::int64_t tick;
  int level;  // on every output of the block; the others stay at 0
};

void expectDrawn(const Composition& c, Outputs block, const std::vector<Sample>& samples, double seconds) {
  ASSERT_TRUE(c.errors.empty()) << c.errors.front().message;
  EXPECT_LE(c.words, 96);
  const test::Program program = test::assembleProgram(c.source);
  sim::Options options;
  options.seconds = seconds;
  Levels levels;
  EXPECT_FALSE(sim::simulate(program.words, program.starts, options, levels).errors);
  for (const Sample& s : samples) {
    for (std::size_t o = 0; o < kOutputs; ++o) {
      SCOPED_TRACE("output " + std::to_string(o) + " at tick " + std::to_string(s.tick));
      if ((block >> o & 1) != 0) {
        EXPECT_LE(std::abs(levels.at(o, s.tick) - s.level), 2);
      } else {
        EXPECT_EQ(levels.at(o, s.tick), 0);
      }
    }
  }
}

// Keyframes at ticks 0, 307, 614, 819, 1229 and 2458 (0.15 s is 307.2 ticks, 0.3 s 614.4,
// 0.4 s 819.2, 0.6 s 1228.8, 1.2 s 2457.6), repeated every 2458 ticks.
TEST(Examples, Heartbeat) {
  const Composition c = compose(example("heartbeat.light"), {});
  EXPECT_EQ(c.engines.size(), 1u);
  expectDrawn(c, 0b111,
              {{0, 0},
               {154, 128},  // 255 * 154 / 307 = 127.9
               {307, 255},
               {614, 0},
               {819, 200},
               {1024, 100},  // 200 - 200 * 205 / 410
               {1229, 0},
               {2000, 0},
               {2458 + 307, 255},
               {3 * 2458 + 819, 200}},
              8);
}

// One ramp over 122880 ticks: steps of 15/64 s (480 ticks) end 480 ticks early, within a
// level; mux_map_addr, ramp, end and the row of nine LEDs.
TEST(Examples, Sunrise) {
  const Composition c = compose(example("sunrise.light"), {});
  EXPECT_EQ(c.words, 4);
  expectDrawn(c, 0b111111111, {{0, 0}, {30720, 64}, {61440, 128}, {122880, 255}, {130000, 255}}, 64);
}

}  // namespace
}  // namespace nimtor::compose
