// Microbenchmarks of nimtor-compose's library alone (no files, no console): a block of
// ten keyframes, and each bundled example's 60 s of levels (nimtor-sim --seconds 60 --csv,
// made here in memory) composed back with tolerance 0, the check on the simulator
// included. The words of each result are reported beside the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>

#include "asm/report.hpp"
#include "compose/composer.hpp"
#include "disasm/program_file.hpp"
#include "sim/output_csv.hpp"
#include "sim/simulator.hpp"

namespace nimtor {
namespace {

// LEDs 1 to 3, for ever: ten keyframes of climbs and falls no whole number of ticks a level.
constexpr std::string_view kTenKeyframes =
    "leds 1 2 3\n"
    "repeat forever\n"
    "0 0\n"
    "0.15 255\n"
    "0.3 40\n"
    "0.45 180\n"
    "0.7 60\n"
    "0.8 60\n"
    "1.1 230\n"
    "1.3 0\n"
    "1.9 120\n"
    "2.5 0\n";

void BM_TenKeyframes(benchmark::State& state) {
  std::int64_t words = 0;
  for (auto _ : state) {
    const compose::Composition c = compose::compose(kTenKeyframes, {});
    if (!c.errors.empty()) state.SkipWithError(c.errors.front().message.c_str());
    words = c.words;
  }
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_TenKeyframes)->Unit(benchmark::kMillisecond);

std::string levelsOf(const std::string& path) {
  std::ifstream in(std::filesystem::path(NIMTOR_SOURCE_DIR) / path, std::ios::binary);
  const Assembly a = assembleText(std::string(std::istreambuf_iterator<char>(in), {}));
  const auto file = readProgramFile(a.object);
  if (a.errorCount != 0 || !std::holds_alternative<ProgramFile>(file)) return {};
  std::ostringstream csv;
  sim::Options options;
  options.seconds = 60;
  {
    sim::OutputCsv writer(csv);
    sim::simulate(a.program.words, sim::engineStarts(std::get<ProgramFile>(file)), options, writer);
  }
  return csv.str();
}

void BM_ExampleLevels(benchmark::State& state, const std::string& path) {
  const std::string levels = levelsOf(path);
  if (levels.empty()) state.SkipWithError("the example does not assemble");
  compose::ComposeOptions options;
  options.tolerance = 0;
  std::int64_t words = 0;
  for (auto _ : state) {
    const compose::Composition c = compose::compose(levels, options);
    if (!c.errors.empty()) state.SkipWithError(c.errors.front().message.c_str());
    words = c.words;
  }
  state.counters["words"] = static_cast<double>(words);
  state.counters["rows"] = static_cast<double>(std::count(levels.begin(), levels.end(), '\n') - 1);
}
BENCHMARK_CAPTURE(BM_ExampleLevels, blink, std::string("examples/blink.src"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExampleLevels, breathe, std::string("examples/breathe.src"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExampleLevels, chaser, std::string("examples/chaser.src"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExampleLevels, sync, std::string("examples/sync.src"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimtor

BENCHMARK_MAIN();
