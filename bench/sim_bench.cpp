// Microbenchmarks of the simulator library alone: the bundled examples' default run of
// 10 s, and the heaviest steady load (three engines ramping with one-tick steps, a row
// per tick) with and without the outputs file, per tick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <string>
#include <variant>

#include "asm/report.hpp"
#include "disasm/program_file.hpp"
#include "sim/output_csv.hpp"
#include "sim/simulator.hpp"

namespace nimtor {
namespace {

struct Loaded {
  ProgramWords words{};
  std::vector<std::int64_t> starts;
};

Loaded load(const std::string& path) {
  std::ifstream in(std::filesystem::path(NIMTOR_SOURCE_DIR) / path, std::ios::binary);
  const Assembly a = assembleText(std::string(std::istreambuf_iterator<char>(in), {}));
  const auto file = readProgramFile(a.object);
  if (a.errorCount != 0 || !std::holds_alternative<ProgramFile>(file)) return {};
  const ProgramFile& program = std::get<ProgramFile>(file);
  return {program.words, sim::engineStarts(program)};
}

sim::Options seconds(double s) {
  sim::Options options;
  options.seconds = s;
  return options;
}

// Takes every byte and keeps none, so that only making the rows is timed.
class Discard : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

void BM_Example(benchmark::State& state, const std::string& path) {
  const Loaded program = load(path);
  if (program.starts.empty()) state.SkipWithError("the example does not assemble");
  sim::Observer none;
  for (auto _ : state)
    benchmark::DoNotOptimize(sim::simulate(program.words, program.starts, seconds(10), none));
}
BENCHMARK_CAPTURE(BM_Example, blink, std::string("examples/blink.src"));
BENCHMARK_CAPTURE(BM_Example, breathe, std::string("examples/breathe.src"));
BENCHMARK_CAPTURE(BM_Example, chaser, std::string("examples/chaser.src"));
BENCHMARK_CAPTURE(BM_Example, sync, std::string("examples/sync.src"));

// A minute of chip time; items are ticks, each with a row of the outputs file.
void BM_Ramps(benchmark::State& state) {
  const Loaded program = load("bench/sim_ramps.src");
  if (program.starts.empty()) state.SkipWithError("bench/sim_ramps.src does not assemble");
  Discard discard;
  std::ostream out(&discard);
  for (auto _ : state) {
    sim::Observer none;
    sim::OutputCsv csv(out);
    sim::Observer& observer = state.range(0) == 1 ? csv : none;
    benchmark::DoNotOptimize(sim::simulate(program.words, program.starts, seconds(60), observer));
  }
  state.SetItemsProcessed(state.iterations() * 60 * sim::kTicksPerSecond);
}
BENCHMARK(BM_Ramps)->ArgName("csv")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimtor

BENCHMARK_MAIN();
