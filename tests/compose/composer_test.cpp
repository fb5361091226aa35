// How outputs are given engines: when they must take separate ones, when they may share
// one, and the message of a light that needs more than three.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "asm/report.hpp"
#include "compose/composer.hpp"
#include "disasm/program_file.hpp"
#include "sim/output_csv.hpp"
#include "sim/program.hpp"
#include "sim/simulator.hpp"

namespace nimtor::compose {
namespace {

struct Row {
  std::string_view name;
  std::string_view light;
  std::vector<Outputs> engines;  // the outputs of each engine, engine 1 first
  std::int64_t words;
};

TEST(Composer, EnginesAndTheirOutputs) {
  const Row kRows[] = {
      // Two blocks of one curve: one engine and a map row (mux_map_addr, set_pwm, end, row).
      {"the same curve twice", "leds 1\n0 90\nleds 3 4\n0 90\n", {0b1101}, 4},
      // aux is in no map row: beside LED 1 it takes an engine of its own.
      {"aux beside an LED", "leds 1 aux\n0 90\n", {0b1, 0b10'0000'0000}, 6},
      // LED 2 lights only while LED 1 is dark: one engine maps each in turn
      // (mux_sel 1, set 90, wait 0.25, mux_sel 2, end).
      {"lit in turn", "leds 1\n0 90\n0.25 90\n0.25 0\nleds 2\n0 0\n0.25 0\n0.25 90\n", {0b11}, 5},
      // Lit at once at other levels: two engines.
      {"lit at once", "leds 1\n0 90\nleds 2\n0 80\n", {0b1, 0b10}, 6},
      // Within the tolerance of 10 both can show 85.
      {"lit at once, near enough", "leds 1\n0 90\nleds 2\n0 80\n", {0b11}, 4},
      // A block that never lights needs no output: one engine stops at once, since a
      // program without a statement is no program.
      {"dark", "leds 5\n0 0\n1 0\n", {0}, 1},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    ComposeOptions options;
    if (r.name == "lit at once, near enough") options.tolerance = 10;
    const Composition c = compose(r.light, options);
    ASSERT_TRUE(c.errors.empty()) << c.errors.front().message;
    ASSERT_EQ(c.engines.size(), r.engines.size()) << c.source;
    for (std::size_t e = 0; e < r.engines.size(); ++e) EXPECT_EQ(c.engines[e].outputs, r.engines[e]) << c.source;
    EXPECT_EQ(c.words, r.words) << c.source;
  }
}

// Four outputs at four levels at once from 0.5 s: the message says how many engines and
// from when, between two of them, at the block that made the fourth necessary.
TEST(Composer, MoreThanThreeEngines) {
  const Composition c = compose(
      "leds 1\n0 10\n"
      "leds 2\n0 20\n"
      "leds 3\n0 30\n"
      "leds 4\n0 0\n0.5 0\n0.5 40\n",
      {});
  ASSERT_EQ(c.errors.size(), 1u);
  EXPECT_EQ(c.errors[0].line, 7);
  EXPECT_EQ(c.errors[0].message,
            "the light needs 4 engines, more than the three there are: from 0.50 s LED 3 (at 30) and LED 4 (at 40) "
            "cannot share one");
  EXPECT_TRUE(c.source.empty());
}

// chaser.src walks a table of rows with mux_map_next and mux_map_prev; its levels compose
// back to one engine that does the same, and show every level of every tick.
TEST(Composer, LevelsOfATableWalkGiveOneEngine) {
  std::ifstream in(std::string(NIMTOR_SOURCE_DIR) + "/examples/chaser.src", std::ios::binary);
  const test::Program chaser = test::assembleProgram(std::string(std::istreambuf_iterator<char>(in), {}));
  std::ostringstream csv;
  sim::Options options;
  {
    sim::OutputCsv writer(csv);
    sim::simulate(chaser.words, chaser.starts, options, writer);
  }
  const Composition c = compose(csv.str(), {});
  ASSERT_TRUE(c.errors.empty()) << c.errors.front().message;
  ASSERT_EQ(c.engines.size(), 1u) << c.source;
  EXPECT_EQ(c.engines[0].outputs, 0b111111);
  EXPECT_NE(c.source.find("mux_map_next"), std::string::npos) << c.source;
  EXPECT_NE(c.source.find("mux_map_prev"), std::string::npos) << c.source;
  EXPECT_LE(c.words, 40);  // the hand-written example's size
  const test::Program back = test::assembleProgram(c.source);
  std::ostringstream again;
  {
    sim::OutputCsv writer(again);
    sim::simulate(back.words, back.starts, options, writer);
  }
  EXPECT_EQ(again.str(), csv.str());
}

}  // namespace
}  // namespace nimtor::compose
