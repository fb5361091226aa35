// Random programs run on the simulator to a levels file, composed back: with tolerance 0
// the composed program must show every level of every tick up to the file's last row and
// hold them a second after, with a larger tolerance come as close; or it is refused with a
// clear reason. Never a wrong program.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compose/composer.hpp"
#include "sim/output_csv.hpp"
#include "sim/program.hpp"
#include "sim/simulator.hpp"

namespace nimtor::compose {
namespace {

// Every tick's levels of a run, from its output rows.
class Rows : public sim::Observer {
 public:
  void outputs(std::int64_t tick, const sim::Levels& levels) override { rows.push_back({tick, levels}); }
  void event(const sim::Event& e) override { errors = errors || sim::isError(e.kind); }
  bool wantsState() const override { return false; }
  std::vector<std::pair<std::int64_t, sim::Levels>> rows;
  bool errors = false;
};

// A step time written as the exact decimal of `ticks` fine or coarse steps.
std::string timeText(int count, bool coarse, int steps) {
  std::ostringstream out;
  out.precision(coarse ? 6 : 11);
  out << std::fixed << static_cast<double>(count * steps) / (coarse ? 64 : 2048);
  return out.str();
}

// A program of one to three engines: mapping changes (direct, rows, or a table walked),
// jumps, holds, ramps and loops, ending or looping for ever. Every loop holds a timed
// statement, so no engine spins.
std::string randomProgram(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string text;
  const int engines = pick(1, 3);
  int labels = 0;
  for (int e = 0; e < engines; ++e) {
    text += ".segment e" + std::to_string(e + 1) + "\n";
    const bool table = pick(0, 3) == 0;
    if (table) {
      text += "  mux_ld_end row6\n  mux_map_start row1\n";
    } else {
      text += "  mux_sel " + std::to_string(pick(0, 9) == 9 ? 16 : pick(1, 9)) + "\n";
    }
    const auto timed = [&]() {
      const bool coarse = pick(0, 3) == 0;
      const int count = pick(1, coarse ? 4 : 31);
      if (pick(0, 2) == 0) return "  wait " + timeText(count, coarse, 1) + "\n";
      const int steps = pick(1, 255);
      return "  ramp " + timeText(count, coarse, steps) + ", " + (pick(0, 1) == 0 ? "-" : "") +
             std::to_string(steps) + "\n";
    };
    const auto other = [&]() -> std::string {
      switch (pick(0, 4)) {
        case 0:
          return "  set_pwm " + std::to_string(pick(0, 255)) + "\n";
        case 1:
          if (table) return pick(0, 1) == 0 ? "  mux_map_next\n" : "  mux_map_prev\n";
          return "  mux_sel " + std::to_string(pick(1, 9)) + "\n";
        case 2:
          return "  mux_map_addr row" + std::to_string(pick(1, 8)) + "\n";
        default:
          return timed();
      }
    };
    const std::string top = "top" + std::to_string(e);
    text += top + ":\n";
    for (int s = pick(1, 12); s > 0; --s) {
      if (pick(0, 3) == 0) {
        const std::string label = "l" + std::to_string(++labels);
        text += label + ":\n" + timed();
        for (int b = pick(0, 4); b > 0; --b) text += other();
        text += "  branch " + std::to_string(pick(1, 6)) + ", " + label + "\n";
      } else {
        text += other();
      }
    }
    text += pick(0, 1) == 0 ? "  end\n" : timed() + "  branch 0, " + top + "\n";
  }
  for (int r = 1; r <= 6; ++r) text += "row" + std::to_string(r) + ": dw " + std::to_string(1 << (r - 1)) + "\n";
  text += "row7: dw 111b\nrow8: dw 101000101b\n";
  return text;
}

struct Outcome {
  int composed = 0;
  int refused = 0;
};

Outcome roundTrips(std::uint32_t seed, int programs, int tolerance) {
  std::mt19937 random(seed);
  Outcome outcome;
  for (int n = 0; n < programs; ++n) {
    const std::string program = randomProgram(random);
    SCOPED_TRACE(program);
    const test::Program original = test::assembleProgram(program);
    sim::Options options;
    options.seconds = std::uniform_int_distribution<int>(1, 8)(random);
    std::ostringstream csv;
    Rows run;
    {
      sim::OutputCsv writer(csv);
      sim::Fanout both({&writer, &run});
      sim::simulate(original.words, original.starts, options, both);
    }
    if (run.errors) continue;  // only runs without an error event
    ComposeOptions composeOptions;
    composeOptions.tolerance = tolerance;
    const Composition c = compose(csv.str(), composeOptions);
    if (!c.errors.empty()) {
      ++outcome.refused;
      const std::string& why = c.errors.front().message;
      EXPECT_TRUE(why.starts_with("no program within the tolerance fits: the shortest found needs ") ||
                  why.starts_with("the light needs "))
          << why;
      continue;
    }
    ++outcome.composed;
    SCOPED_TRACE(c.source);
    // The light ends at the last row and holds its levels.
    const std::int64_t end = run.rows.back().first + sim::kTicksPerSecond;
    const test::Program back = test::assembleProgram(c.source);
    Rows again;
    sim::Options longer;
    longer.seconds = static_cast<double>(end) / sim::kTicksPerSecond;
    sim::simulate(back.words, back.starts, longer, again);
    EXPECT_FALSE(again.errors);
    std::size_t a = 0, b = 0;
    for (std::int64_t tick = 0; tick <= end; ++tick) {
      while (a + 1 < run.rows.size() && run.rows[a + 1].first <= tick) ++a;
      while (b + 1 < again.rows.size() && again.rows[b + 1].first <= tick) ++b;
      bool close = true;
      for (std::size_t o = 0; o < sim::kOutputCount; ++o)
        close = close && std::abs(run.rows[a].second[o] - again.rows[b].second[o]) <= tolerance;
      if (!close) {
        ADD_FAILURE() << "the composed program differs at tick " << tick;
        break;
      }
    }
  }
  return outcome;
}

TEST(RoundTrip, RandomProgramsComposeBackOrAreRefused) {
  const Outcome exact = roundTrips(20261217, 150, 0);
  // The generator must reach both outcomes, or the test shows little.
  EXPECT_GT(exact.composed, 40);
  EXPECT_GT(exact.refused, 0);
  const Outcome loose = roundTrips(4242, 40, 4);
  EXPECT_GT(loose.composed, 15);
}

}  // namespace
}  // namespace nimtor::compose
