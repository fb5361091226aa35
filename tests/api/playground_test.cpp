// The page's API against the real nimtor and the simulator's own outputs file: what the
// page shows and downloads must be what the command line gives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/c_api.h"
#include "api/playground.hpp"
#include "asm/mnemonics.hpp"
#include "disasm/program_file.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"
#include "sim/output_csv.hpp"
#include "sim/program.hpp"
#include "support/api_block.hpp"
#include "support/process.hpp"

namespace nimtor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Sources the command line is compared on: the examples, and faults of each kind the
// JSON reports (an unknown statement with a suggestion, a misspelt label, a warning, a
// NUL byte and a CR alone inside lines, no line end at the end, too many words).
std::vector<std::pair<std::string, std::string>> comparedSources() {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const char* name : {"blink.src", "breathe.src", "chaser.src", "sync.src"})
    sources.emplace_back(name, test::readBytes(fs::path(NIMTOR_SOURCE_DIR) / "examples" / name));
  sources.emplace_back("faults.src",
                       ".segment a\nlop: ramp 0.5, 100\n  rmp 1, 2\n  branch 3, loop\n"
                       "  ld ra, 300 ; too large\n  dw 1 2\r\n  int\0x\n  wait 0.1\rint"s);
  sources.emplace_back("full.1.src", ".segment z\n  ds 95\n  int\n  int\n  end\n");
  return sources;
}

constexpr std::string_view kBlink =
    ".segment main\n  mux_sel 1\nL: set_pwm 255\n  wait 0.25\n  set_pwm 0\n  wait 0.25\n"
    "  branch 10, L\n  end\n";

TEST(AssembleSource, EqualsTheCommandLine) {
  for (const auto& [name, source] : comparedSources()) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    test::writeBytes(dir / name, source);
    const test::ProcessResult run = test::runNimtor(dir.path(), {"--json", "--emit=c", name});
    const std::string base = changeFileExt(name, "");
    const api::AssembledSource a = api::assembleSource(source, name);
    EXPECT_EQ(a.json, run.out);
    EXPECT_EQ(a.object, test::readBytes(dir / (base + ".hex")));
    EXPECT_EQ(a.list, test::readBytes(dir / (base + ".lst")));
    EXPECT_EQ(a.binary, test::readBytes(dir / (base + ".bin")));
    EXPECT_EQ(a.header, test::readBytes(dir / (base + ".h")));
  }
}

using test::partsOf;

TEST(CApi, AssembleHandsOverEveryByte) {
  const std::string source(".segment a\n  int\0x\n  end\n", 24);
  const api::AssembledSource a = api::assembleSource(source, "n.src");
  const std::vector<std::string> parts =
      partsOf(nimtor_assemble(source.data(), source.size(), "n.src", 5));
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], a.json);
  EXPECT_EQ(parts[1], a.object);
  EXPECT_EQ(parts[2], a.list);
  EXPECT_EQ(parts[3], a.binary);
  EXPECT_EQ(parts[4], a.header);
  EXPECT_EQ(parts[5], a.run);
  EXPECT_NE(a.list.find(std::string("int\0x", 5)), std::string::npos);
}

// Whether the page runs a source is what nimtor-sim does with it, and the engines start
// where the program file the page downloads says.
TEST(AssembleSource, RunsWhatNimtorSimRuns) {
  struct Row {
    std::string_view name;
    std::string source;
    std::string_view reason;  // empty: it runs
    std::vector<std::int64_t> starts;
  };
  const std::vector<Row> rows = {
      {"blink", std::string(kBlink), "", {0}},
      {"warning", ".segment a\n  ld ra, 0x80\n  end\n", "", {0}},
      // Engines take the segments in name order, and there are three.
      {"four",
       ".segment d\n  int\n  end\n.segment b\n  end\n.segment a\n  end\n"
       ".segment c\n  end\n",
       "",
       {3, 2, 4}},
      {"none", "  int\n  end\n", "", {}},
      {"errors", ".segment a\n  rmp 1, 2\n  end\n", "the source has errors", {}},
      {"full",
       ".segment z\n  ds 95\n  int\n  int\n  end\n",
       "the program needs more than 96 words",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const api::AssembledSource a = api::assembleSource(row.source, "p.src");
    const Json run = Json::parse(a.run);
    EXPECT_EQ(run["runs"], row.reason.empty());
    EXPECT_EQ(run["reason"], row.reason);
    EXPECT_EQ(run["starts"].get<std::vector<std::int64_t>>(), row.starts);
    if (row.reason.empty()) {
      const auto file = readProgramFile(a.object);
      ASSERT_TRUE(std::holds_alternative<ProgramFile>(file));
      EXPECT_EQ(sim::engineStarts(std::get<ProgramFile>(file)), row.starts);
    }
    test::TempDir dir;
    test::writeBytes(dir / "p.src", row.source);
    const test::ProcessResult sim =
        test::runIn(dir.path(), NIMTOR_SIM_BINARY, {"--events", "e.csv", "p.src"});
    const std::string refused = "nimtor-sim: p.src: not run: " + std::string(row.reason) + "\n";
    EXPECT_EQ(sim.err.ends_with(refused), !row.reason.empty()) << sim.err;
  }
}

// The page's lists and numbers are the assembler's and the simulator's.
TEST(Facts, AreTheToolsOwn) {
  const std::string text = api::factsJson();
  EXPECT_EQ(partsOf(nimtor_facts()), std::vector<std::string>{text});
  const Json facts = Json::parse(text);
  ASSERT_EQ(facts["statements"].size(), std::size(kMnemonics));
  std::vector<std::string> directives;
  for (std::size_t i = 0; i < std::size(kMnemonics); ++i) {
    const Json& row = facts["statements"][i];
    EXPECT_EQ(row["mnemonic"], kMnemonics[i].text);
    EXPECT_EQ(row["usage"], kMnemonics[i].usage);
    if (row["directive"].get<bool>()) directives.push_back(row["mnemonic"]);
  }
  EXPECT_EQ(directives, (std::vector<std::string>{".segment", "ds", "dw"}));
  // The outputs in the order and with the names of the outputs file.
  std::ostringstream csv;
  { sim::OutputCsv header(csv); }
  std::string names = "tick";
  for (const Json& output : facts["outputs"]) names += "," + output["name"].get<std::string>();
  EXPECT_EQ(csv.str(), names + "\n");
  EXPECT_EQ(facts["outputs"][0]["lane"], "LED 1");
  EXPECT_EQ(facts["outputs"][9]["lane"], "aux");
  EXPECT_EQ(facts["variables"], Json({"ra", "rb", "rc", "rd"}));
  EXPECT_EQ(facts["memoryWords"], 96);
  EXPECT_EQ(facts["ticksPerSecond"], 2048);
  EXPECT_EQ(facts["engines"], 3);
  EXPECT_EQ(facts["run"]["longestSeconds"], 1e6);
  EXPECT_EQ(facts["run"]["largestRd"], 255);
}

// The rows as the outputs file writes them.
std::string csvOf(const api::RunRecord& run) {
  std::ostringstream out;
  {
    // The writer hands its last block to the stream when it ends.
    sim::OutputCsv csv(out);
    for (std::size_t i = 0; i < run.ticks.size(); ++i) {
      csv.outputs(run.ticks[i], run.levels[i]);
    }
  }
  return out.str();
}

TEST(RunProgram, RowsAreTheOutputsFile) {
  for (const char* name : {"blink.src", "breathe.src", "chaser.src", "sync.src"}) {
    SCOPED_TRACE(name);
    const test::Program p =
        test::assembleProgram(test::readBytes(fs::path(NIMTOR_SOURCE_DIR) / "examples" / name));
    sim::Options options;
    options.seconds = 60;
    std::ostringstream expected;
    sim::OutputCsv csv(expected);
    sim::simulate(p.words, p.starts, options, csv);
    const api::RunRecord run = api::runProgram(p.words, p.starts, options, {});
    EXPECT_EQ(csvOf(run), expected.str());
    EXPECT_FALSE(run.cutAt);
  }
}

TEST(RunProgram, SummaryOfARun) {
  const test::Program p = test::assembleProgram(kBlink);
  const api::RunRecord run = api::runProgram(p.words, p.starts, {}, {});
  EXPECT_EQ(run.ticks.size(), 22u);
  EXPECT_EQ(api::runSummaryJson(run),
            "{\"lastTick\":11264,\"end\":\"every engine stopped at 5.5000 s\",\"errors\":false,"
            "\"engines\":[{\"ending\":\"stopped by end at 06\",\"tick\":11264}],"
            "\"events\":[{\"tick\":11264,\"engine\":1,\"event\":\"end\",\"error\":false,"
            "\"address\":\"06\"}],\"eventCount\":1,\"cutAt\":null}\n");
}

// Each output, the last two as well (LED 9 and aux), lit alone, then briefly; and none.
TEST(RunProgram, LitAreTheOutputsAboveZeroInSomeRow) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"1", 0}, {"2", 1}, {"8", 7}, {"9", 8}, {"16", 9}};
  for (const auto& [led, output] : cases) {
    for (const char* pattern :
         {"  set_pwm 5\n  end\n", "  wait 0.1\n  set_pwm 1\n  wait 0.1\n  set_pwm 0\n  end\n"}) {
      SCOPED_TRACE(led + ": "s + pattern);
      const test::Program p =
          test::assembleProgram(".segment a\n  mux_sel " + led + "\n" + pattern);
      const api::RunRecord run = api::runProgram(p.words, p.starts, {}, {});
      std::array<bool, sim::kOutputCount> expected{};
      expected[output] = true;
      EXPECT_EQ(run.lit, expected);
    }
  }
  const test::Program dark = test::assembleProgram(".segment a\n  mux_sel 9\n  set_pwm 0\n  end\n");
  EXPECT_EQ(api::runProgram(dark.words, dark.starts, {}, {}).lit,
            (std::array<bool, sim::kOutputCount>{}));
}

TEST(RunProgram, BoundsCutRowsAndEvents) {
  // An interrupt every 0.25 s: 41 events in 10 s, a row every 0.25 s.
  const test::Program p = test::assembleProgram(
      ".segment main\n  mux_sel 1\nL: set_pwm 255\n  int\n  wait 0.25\n  set_pwm 0\n  int\n"
      "  wait 0.25\n  branch 0, L\n");
  const api::RunRecord run = api::runProgram(p.words, p.starts, {}, {.rows = 3, .events = 2});
  EXPECT_EQ(run.ticks, (std::vector<std::int64_t>{0, 512, 1024}));
  EXPECT_EQ(run.cutAt, 1536);
  ASSERT_EQ(run.events.size(), 2u);
  EXPECT_EQ(run.events[1].tick, 512);
  EXPECT_EQ(run.eventCount, 41);
  EXPECT_EQ(run.result.lastTick, 20480);
  const std::string summary = api::runSummaryJson(run);
  EXPECT_NE(summary.find("\"eventCount\":41,\"cutAt\":1536}"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"end\":\"time ran out at 10.0000 s\""), std::string::npos) << summary;
}

// Everything a run gives, tick by tick.
struct Everything : sim::Observer {
  void outputs(std::int64_t tick, const sim::Levels& levels) override {
    ticks.push_back(tick);
    rows.push_back(levels);
  }
  void event(const sim::Event& e) override { events.push_back(e.tick); }
  std::vector<std::int64_t> ticks;
  std::vector<sim::Levels> rows;
  std::vector<std::int64_t> events;
};

template <typename T>
std::vector<T> firstOf(const std::vector<T>& all, std::size_t count) {
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
}

// A run that repeats itself is kept as the run made tick by tick would be, its bounds
// reached before the repeats, within them or not at all.
TEST(RunProgram, RepeatsKeptWithinTheBounds) {
  // A round every 0.375 s from 0.25 s on, with two events.
  const test::Program p = test::assembleProgram(
      ".segment main\n  mux_sel 1\n  wait 0.25\nL: set_pwm 255\n  int\n  wait 0.25\n"
      "  ramp 0.0625, 8\n  set_pwm 0\n  int\n  wait 0.0625\n  branch 0, L\n");
  sim::Options options;
  options.seconds = 30;
  Everything whole;
  sim::simulate(p.words, p.starts, options, whole);
  const std::vector<api::RunLimits> kLimits = {{3, 2}, {40, 30}, {500, 70}, {5000, 500}};
  for (const api::RunLimits& limits : kLimits) {
    SCOPED_TRACE(testing::Message() << limits.rows << " rows, " << limits.events << " events");
    const api::RunRecord run = api::runProgram(p.words, p.starts, options, limits);
    const std::size_t rows = std::min(limits.rows, whole.ticks.size());
    EXPECT_EQ(run.ticks, firstOf(whole.ticks, rows));
    EXPECT_EQ(run.levels, firstOf(whole.rows, rows));
    EXPECT_EQ(run.cutAt,
              rows < whole.ticks.size() ? std::optional(whole.ticks[rows]) : std::nullopt);
    std::vector<std::int64_t> events;
    for (const sim::Event& e : run.events) events.push_back(e.tick);
    EXPECT_EQ(events, firstOf(whole.events, limits.events));
    EXPECT_EQ(run.eventCount, static_cast<std::int64_t>(whole.events.size()));
  }
}

// A million seconds of a two-tick square wave with an event each round: the rounds past
// both bounds are counted, not copied.
TEST(RunProgram, RoundsPastTheBoundsAreCounted) {
  const test::Program p = test::assembleProgram(
      ".segment main\n  mux_sel 1\nL: set_pwm 255\n  int\n  wait 0.0005\n  set_pwm 0\n"
      "  wait 0.0005\n  branch 0, L\n");
  sim::Options options;
  options.seconds = 1e6;
  const api::RunRecord run =
      api::runProgram(p.words, p.starts, options, {.rows = 1000, .events = 10});
  EXPECT_EQ(run.cutAt, 1000);
  ASSERT_EQ(run.events.size(), 10u);
  EXPECT_EQ(run.events[9].tick, 18);
  EXPECT_EQ(run.eventCount, 1'024'000'001);
  EXPECT_EQ(run.result.lastTick, 2'048'000'000);
}

TEST(CApi, RunHandsOverRowsAndOptions) {
  // rd sets the brightness; the external trigger at 1 s releases the engine.
  const test::Program p =
      test::assembleProgram(".segment main\n  mux_sel 16\n  trigger we\n  set_pwm rd\n  end\n");
  const std::vector<std::int32_t> starts(p.starts.begin(), p.starts.end());
  const double triggers[] = {1.0};
  const std::vector<std::string> parts =
      partsOf(nimtor_run(p.words.data(), p.words.size(), starts.data(), starts.size(), 2, 77,
                         triggers, 1, 100, 100, 0));
  ASSERT_EQ(parts.size(), 4u);
  ASSERT_EQ(parts[1].size(), 2 * sizeof(double));
  double ticks[2];
  std::memcpy(ticks, parts[1].data(), sizeof ticks);
  EXPECT_EQ(ticks[0], 0);
  EXPECT_EQ(ticks[1], 2048);
  EXPECT_EQ(parts[2], std::string(19, '\0') + "M");  // aux at 77 from tick 2048
  EXPECT_EQ(parts[3], std::string(9, '\0') + "\1");  // only aux ever lights
  EXPECT_NE(parts[0].find("\"end\":\"every engine stopped at 1.0000 s\""), std::string::npos)
      << parts[0];
}

// A run that spends its budget gives nothing to show; one that fits gives the whole run.
TEST(CApi, RunWithinABudget) {
  const test::Program p = test::assembleProgram(kBlink);  // 22 rows in 5.5 s
  const std::vector<std::int32_t> starts(p.starts.begin(), p.starts.end());
  const auto runWith = [&](std::uint32_t budget) {
    return partsOf(nimtor_run(p.words.data(), p.words.size(), starts.data(), starts.size(), 10, 0,
                              nullptr, 0, 1000, 1000, budget));
  };
  const std::vector<std::string> whole = runWith(0);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(runWith(1000), whole);
  EXPECT_EQ(runWith(10), std::vector<std::string>{});
}

}  // namespace
}  // namespace nimtor
