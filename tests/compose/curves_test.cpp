// Hand-worked curves: each light's program size, worked out from the statements it needs,
// and its levels at chosen ticks, worked out from the keyframes. The composed source is
// assembled and run on the simulator here, so what is checked is the light it draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "compose/composer.hpp"
#include "sim/program.hpp"
#include "sim/simulator.hpp"
#include "support/levels.hpp"

namespace nimtor::compose {
namespace {

using test::Levels;

Levels run(const std::string& source, double seconds) {
  const test::Program program = test::assembleProgram(source);
  sim::Options options;
  options.seconds = seconds;
  Levels levels;
  const sim::RunResult result = sim::simulate(program.words, program.starts, options, levels);
  EXPECT_FALSE(result.errors);
  return levels;
}

struct Sample {
  std::size_t output;  // 0 for LED 1
  std::int64_t tick;
  int level;
};

struct Curve {
  std::string_view name;
  std::string_view light;
  std::int64_t words;
  std::size_t engines;
  std::vector<Sample> samples;  // each within the tolerance of 2
};

const Curve kCurves[] = {
    // 0.1245 s is tick 255: one level a tick, one ramp of 255 one-tick steps.
    {"a single ramp", "leds 1\n0 0\n0.1245 255\n", 3, 1,  // mux_sel, ramp, end
     {{0, 0, 0}, {0, 1, 1}, {0, 128, 128}, {0, 255, 255}, {0, 3000, 255}, {1, 100, 0}}},
    // 100 levels in 2048 ticks: steps of 20 fall 48 ticks (2.3 levels) behind by the end,
    // steps of 21 would take 2100 ticks; 52 of 20 and 48 of 21 make 2048.
    {"a ramp split for drift", "leds 1\n0 0\n1 100\n", 4, 1,  // mux_sel, two ramps, end
     {{0, 0, 0}, {0, 512, 25}, {0, 1024, 50}, {0, 1536, 75}, {0, 2048, 100}, {0, 4000, 100}}},
    // 61440 ticks at 200 are 64 waits of 960 ticks, a wait in a loop.
    {"a long hold", "leds 1\n0 200\n30 200\n30 0\n", 6, 1,  // mux_sel, set_pwm, wait, branch, set_pwm, end
     {{0, 0, 200}, {0, 30000, 200}, {0, 61439, 200}, {0, 61440, 0}, {0, 65000, 0}}},
    {"a jump", "leds 1\n0 0\n0.25 0\n0.25 255\n0.5 255\n0.5 0\n", 6, 1,  // mux_sel, wait, set, wait, set, end
     {{0, 0, 0}, {0, 511, 0}, {0, 512, 255}, {0, 1023, 255}, {0, 1024, 0}, {0, 5000, 0}}},
    // set 255, wait, set 0, wait, three times: the body and one branch.
    {"a repeat 3", "leds 2\nrepeat 3\n0 255\n0.25 255\n0.25 0\n0.5 0\n", 7, 1,
     {{1, 0, 255}, {1, 511, 255}, {1, 512, 0}, {1, 1024, 255}, {1, 2559, 255}, {1, 2560, 0}, {1, 3072, 0},
      {1, 6000, 0}}},
    // Up 255 levels in 256 ticks and down again: 255 one-tick steps each way, the fall
    // starting a tick early (a level within the tolerance), a hold of two ticks, the branch.
    {"for ever", "leds 3\nrepeat forever\n0 0\n0.125 255\n0.25 0\n", 5, 1,
     {{2, 0, 0}, {2, 128, 128}, {2, 256, 255}, {2, 384, 128}, {2, 512, 0}, {2, 20 * 512 + 256, 255},
      {2, 20 * 512 + 64, 64}}},
    // LED 1 goes to 100 while LED 2 shows 50: two engines.
    {"two blocks", "leds 1\n0 0\n0.25 0\n0.25 100\nleds 2\n0 50\n", 7, 2,  // mux_sel, wait, set, end; mux_sel, set, end
     {{0, 511, 0}, {0, 512, 100}, {1, 0, 50}, {1, 5000, 50}, {2, 5000, 0}}},
    // The same pulse on each of six LEDs in turn: one engine walking a table of six rows
    // (mux_map_start, mux_ld_end, up, down, next, hold, branch, six rows).
    {"a chaser of six outputs",
     "leds 1\nrepeat forever\n0 0\n0.125 255\n0.25 0\n1.5 0\n"
     "leds 2\nrepeat forever\n0 0\n0.25 0\n0.375 255\n0.5 0\n1.5 0\n"
     "leds 3\nrepeat forever\n0 0\n0.5 0\n0.625 255\n0.75 0\n1.5 0\n"
     "leds 4\nrepeat forever\n0 0\n0.75 0\n0.875 255\n1 0\n1.5 0\n"
     "leds 5\nrepeat forever\n0 0\n1 0\n1.125 255\n1.25 0\n1.5 0\n"
     "leds 6\nrepeat forever\n0 0\n1.25 0\n1.375 255\n1.5 0\n",
     13, 1,
     {{0, 256, 255}, {1, 256, 0},  {1, 768, 255},  {2, 1280, 255}, {3, 1792, 255}, {4, 2304, 255},
      {5, 2816, 255}, {0, 2816, 0}, {4, 2816, 0},  {3, 1664, 128},  {0, 3072 + 256, 255}, {5, 3072 + 256, 0},
      {5, 5 * 3072 + 2816, 255}}},
};

TEST(Curves, DrawnByTheirPrograms) {
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(c.name);
    const Composition composed = compose(c.light, {});
    ASSERT_TRUE(composed.errors.empty()) << composed.errors.front().message;
    EXPECT_EQ(composed.words, c.words) << composed.source;
    EXPECT_EQ(composed.engines.size(), c.engines) << composed.source;
    const Levels levels = run(composed.source, 40);
    for (const Sample& s : c.samples) {
      SCOPED_TRACE("output " + std::to_string(s.output) + " at tick " + std::to_string(s.tick));
      EXPECT_LE(std::abs(levels.at(s.output, s.tick) - s.level), 2);
    }
  }
}

}  // namespace
}  // namespace nimtor::compose
