// What the browser page asks of the assembler and the simulator, as whole values: the
// chip's numbers and the rules of a run, which the page keeps no copy of; a source in, the
// JSON and the files `nimtor --json --emit=c` gives for it and whether it runs; an image
// in, the outputs and events of its run, with rows dropped past a bound so that a page
// never holds more than it can draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isa/isa.hpp"
#include "sim/simulator.hpp"

namespace nimtor::api {

struct AssembledSource {
  std::string json;    // what `nimtor --json NAME` prints on standard output
  std::string object;  // the .hex, .lst, .bin and .h files, byte for byte
  std::string list;
  std::string binary;
  std::string header;
  // Whether the program runs, why not, and where each engine starts:
  // {"runs":true,"reason":"","starts":[0,32]}. A faulty program is not run, as by nimtor-sim.
  std::string run;
};

// `name` is the source's file name as nimtor would be given it ("blink.src"): it names
// the source in the JSON and gives the C header its identifiers and comment.
AssembledSource assembleSource(std::string_view source, std::string_view name);

struct RunLimits {
  std::size_t rows = 1'000'000;  // output rows kept (a row is 8 + 10 bytes for the page)
  std::size_t events = 10'000;   // events kept; all are counted
};

// The work (sim::Options::budget) of a run the page makes within a keystroke, so that the
// keystroke's own frame shows it: at most a few milliseconds of WebAssembly, where a unit
// of work costs most when it is a tick that changes an output. sync.src's 60 s take about
// 95 000. A run that needs more goes to the page's worker, which has no budget but a time
// limit.
inline constexpr std::int64_t kPageRunBudget = 200'000;

// The facts the page would otherwise repeat, as JSON: the memory, the tick rate, the
// engines, the outputs with their names and colours, the variables, every statement and
// directive with its usage, and the run's bounds.
std::string factsJson();

struct RunRecord {
  // Row i: the levels of the ten outputs (LED 1 first) from ticks[i] on; the rows of the
  // outputs file, tick 0 first.
  std::vector<std::int64_t> ticks;
  std::vector<sim::Levels> levels;
  std::array<bool, sim::kOutputCount> lit{};  // outputs above 0 in some row
  std::vector<sim::Event> events;
  std::int64_t eventCount = 0;
  // The tick of the first row dropped: the rows tell the levels before it only.
  std::optional<std::int64_t> cutAt;
  sim::RunResult result;
};

RunRecord runProgram(const ProgramWords& words, std::span<const std::int64_t> starts,
                     const sim::Options& options, const RunLimits& limits);

// The run but its rows, for the page: how it ended, each engine's ending, the events
// kept, their count and the cut.
std::string runSummaryJson(const RunRecord& run);

}  // namespace nimtor::api
