// Fuzz target: any program image with any starts and options runs to its end, through
// every writer, and what the engines report agrees with itself: times only go forward and
// stay within the run, no engine runs more statements in a tick than the spin limit, each
// engine's ending matches its events, and the error flag matches the error events. Told as
// repeats, the run is the same run.
//
// Input: byte 0 the number of engines (mod 4), bytes 1-3 their starts, byte 4 the run's
// length in half seconds (mod 121, so at most 60 s), byte 5 rd, byte 6 the number of
// external trigger times (mod 4) followed by two bytes each (in 1/1024 s), then the
// program words, two bytes each, high byte first; missing words are 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/recording.hpp"
#include "sim/simulator.hpp"
#include "sim/svg_writer.hpp"
#include "sim/terminal_view.hpp"
#include "sim/trace_writer.hpp"
#include "sim/vcd_writer.hpp"
#include "support/unrolling.hpp"

namespace {

using namespace nimtor;
using namespace nimtor::sim;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Watches the run as it happens.
class Checker : public Observer {
 public:
  explicit Checker(std::int64_t lastTick) : lastTick_(lastTick) {}

  void outputs(std::int64_t tick, const Levels&) override {
    check(tick == 0 ? outputsSeen_ == 0 : tick > lastOutputs_, "output rows out of order");
    check(tick <= lastTick_, "an output row after the last tick");
    lastOutputs_ = tick;
    ++outputsSeen_;
  }
  void event(const Event& e) override {
    check(e.tick >= lastEvent_ && e.tick <= lastTick_, "event time");
    check(e.engine >= 0 && e.engine <= static_cast<int>(kMaxEngines), "event engine");
    check((e.kind == EventKind::Deadlock) == (e.engine == 0), "deadlock is engine 0's alone");
    check(e.address.has_value() == (e.kind != EventKind::Deadlock), "event address");
    check(!deadlock_, "an event after the deadlock");
    deadlock_ = e.kind == EventKind::Deadlock;
    lastEvent_ = e.tick;
    events.push_back(e);
  }
  void statement(const StatementRun& run) override {
    check(run.tick >= lastStatement_ && run.tick <= lastTick_, "statement time");
    check(run.address >= 0 && run.address < kMemoryWords, "statement outside the memory");
    check(run.engine >= 1 && run.engine <= static_cast<int>(kMaxEngines), "statement engine");
    if (run.tick != lastStatement_) counts_ = {};
    check(++counts_[static_cast<std::size_t>(run.engine - 1)] <= kSpinLimit,
          "more statements in a tick than the spin limit");
    lastStatement_ = run.tick;
    if (traced_ < 2000) {  // the trace of a busy run would only cost time
      ++traced_;
      trace_.statement(run);
    }
  }
  void state(const Snapshot& s) override {
    check(s.tick == 0 ? statesSeen_ == 0 : s.tick > lastState_, "states out of order");
    check(s.tick <= lastTick_, "a state after the last tick");
    for (const EngineView& e : s.engines)
      check(e.status != Status::Running, "running between ticks");
    lastState_ = s.tick;
    ++statesSeen_;
  }

  std::vector<Event> events;

 private:
  std::int64_t lastTick_;
  std::int64_t lastOutputs_ = 0;
  std::int64_t outputsSeen_ = 0;
  std::int64_t lastEvent_ = 0;
  bool deadlock_ = false;
  std::int64_t lastStatement_ = 0;
  std::array<std::int64_t, kMaxEngines> counts_{};
  std::int64_t lastState_ = 0;
  std::int64_t statesSeen_ = 0;
  std::ostringstream traceText_;
  TraceWriter trace_{traceText_};
  int traced_ = 0;
};

// An engine may run up to 99 999 statements in every tick, so a run's work is bounded by its
// statements, not by its seconds (a billion statements take minutes under the sanitizers). A
// first run counts them; one past the budget is checked over the time the budget lasted.
constexpr long kStatementBudget = 2'000'000;

struct OverBudget {
  std::int64_t tick;
};

class StatementBudget : public Observer {
 public:
  void statement(const StatementRun& run) override {
    if (++count_ > kStatementBudget) throw OverBudget{run.tick};
  }
  bool wantsState() const override { return false; }

 private:
  long count_ = 0;
};

EventKind errorOf(Ending ending) {
  switch (ending) {
    case Ending::NoInstruction:
      return EventKind::NoInstruction;
    case Ending::PastEnd:
      return EventKind::PastEnd;
    case Ending::Spins:
      return EventKind::Spins;
    default:
      return EventKind::End;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t engines = in.byte() % 4;
  std::vector<std::int64_t> starts;
  for (std::size_t k = 0; k < kMaxEngines; ++k) starts.push_back(in.byte());
  starts.resize(engines);
  Options options;
  // Up to 30 s: every loop and trigger shape shows within it, and a sanitized run of a
  // one-tick program with every writer stays well under the runner's hang limit.
  options.seconds = (in.byte() % 61) / 2.0;
  options.rd = static_cast<std::uint8_t>(in.byte());
  for (unsigned n = in.byte() % 4; n > 0; --n) {
    const unsigned high = in.byte();
    options.triggerAt.push_back((high * 256 + in.byte()) / 1024.0);
  }
  ProgramWords words{};
  for (std::uint16_t& word : words) {
    if (in.empty()) break;
    const unsigned high = in.byte();
    word = static_cast<std::uint16_t>(high * 256 + in.byte());
  }

  try {
    StatementBudget budget;
    simulate(words, starts, options, budget);
  } catch (const OverBudget& over) {
    options.seconds = static_cast<double>(over.tick) / kTicksPerSecond;
  }

  const std::int64_t limit = lastTickOf(options.seconds);
  Checker checker(limit);
  std::ostringstream csv, eventsText, vcdText;
  OutputCsv csvWriter(csv);
  EventCsv eventWriter(eventsText);
  VcdWriter vcd(vcdText, engines, "date", "version");
  Recording recording;
  Fanout all({&checker, &csvWriter, &eventWriter, &vcd, &recording});
  const RunResult result = simulate(words, starts, options, all);

  check(result.engines.size() == engines, "an ending per engine");
  check(result.lastTick >= 0 && result.lastTick <= limit, "last tick");
  check((result.end == RunEnd::Deadlock) ==
            (!checker.events.empty() && checker.events.back().kind == EventKind::Deadlock),
        "deadlock event and ending");
  bool errors = false;
  for (const Event& e : checker.events) errors = errors || isError(e.kind);
  check(result.errors == errors, "the error flag");
  bool allStopped = true;
  for (std::size_t k = 0; k < engines; ++k) {
    const EngineEnding& ending = result.engines[k];
    const bool stopped =
        ending.ending != Ending::Running && ending.ending != Ending::WaitingForTriggers;
    allStopped = allStopped && stopped;
    check(ending.tick <= result.lastTick, "an engine stopped after the run");
    // A stopped engine's last event is its own ending, at its address and time.
    int stops = 0;
    for (const Event& e : checker.events) {
      if (e.engine != static_cast<int>(k + 1)) continue;
      if (e.kind == EventKind::End || e.kind == EventKind::NoInstruction ||
          e.kind == EventKind::PastEnd || e.kind == EventKind::Spins) {
        ++stops;
        check(stopped && e.kind == errorOf(ending.ending) && e.tick == ending.tick &&
                  e.address == ending.address,
              "a stop event that does not match the ending");
      }
    }
    check(stops == (stopped ? 1 : 0), "one stop event for each stopped engine");
  }
  check((result.end == RunEnd::AllStopped) == allStopped, "the run ended when all stopped");

  test::Unrolling unrolling;
  const RunResult unrolled = simulate(words, starts, options, unrolling);
  check(unrolling.csv() == csv.str() && unrolling.eventsCsv() == eventsText.str(),
        "the run told as repeats gives other rows or events");
  check(unrolled.lastTick == result.lastTick && unrolled.end == result.end &&
            unrolled.errors == result.errors && unrolled.engines == result.engines,
        "the run told as repeats ends otherwise");

  std::ostringstream picture, view;
  writeSvg(picture, recording, SvgOptions{});
  writeTerminalView(view, recording, ViewOptions{});
  return 0;
}
