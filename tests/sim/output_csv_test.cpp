// The outputs file spells each tick from the last one; these runs cross the points where
// a tick gains a digit, by steps of one tick and of nine. Rows go out in blocks.
#include "sim/output_csv.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/program.hpp"

namespace nimtor::sim {
namespace {

std::vector<std::string> rows(std::string_view source, double seconds) {
  const test::Program program = test::assembleProgram(source);
  std::ostringstream out;
  OutputCsv csv(out);
  Options options;
  options.seconds = seconds;
  simulate(program.words, program.starts, options, csv);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// LED 1 on and off every `wait`: a row at every step of the wait.
std::string toggling(std::string_view wait) {
  return ".segment a\n        mux_sel 1\nloop:   set_pwm 255\n        wait " + std::string(wait) +
         "\n        set_pwm 0\n        wait " + std::string(wait) + "\n        branch 0, loop\n";
}

TEST(OutputCsv, TicksGainingDigits) {
  struct Case {
    std::string_view wait;  // 1 tick, 9 ticks
    std::size_t step;
  };
  for (const Case c : {Case{"0.0005", 1}, Case{"0.0044", 9}}) {
    SCOPED_TRACE(c.wait);
    // 0.6 s is 1228.8 ticks: the last row is the last multiple of the step up to 1228.
    const std::vector<std::string> lines = rows(toggling(c.wait), 0.6);
    ASSERT_EQ(lines.size(), 1 + 1228 / c.step + 1);
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      const std::string expected =
          std::to_string(k * c.step) + (k % 2 == 0 ? ",255" : ",0") + ",0,0,0,0,0,0,0,0,0";
      ASSERT_EQ(lines[k + 1], expected);
    }
  }
  const std::vector<std::string> ninths = rows(toggling("0.0044"), 0.6);
  EXPECT_EQ(ninths[112], "999,0,0,0,0,0,0,0,0,0,0");  // the 111th step of nine
  EXPECT_EQ(ninths[113], "1008,255,0,0,0,0,0,0,0,0,0");
}

// Rows handed over outside a run reach the stream when the writer goes.
TEST(OutputCsv, WritesItsRowsWhenDestroyed) {
  std::ostringstream out;
  {
    OutputCsv csv(out);
    csv.outputs(0, Levels{});
    csv.outputs(12, Levels{0, 255, 0, 0, 0, 0, 0, 0, 0, 7});
  }
  EXPECT_EQ(out.str(),
            "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n"
            "0,0,0,0,0,0,0,0,0,0,0\n"
            "12,0,255,0,0,0,0,0,0,0,7\n");
}

}  // namespace
}  // namespace nimtor::sim
