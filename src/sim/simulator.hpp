// The three LED engines running a program image, tick by tick: program words and start
// addresses in, output changes, events and engine states out through an Observer. Time
// jumps from one tick at which something happens to the next, so a long slow animation
// costs what its changes cost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "disasm/program_file.hpp"
#include "isa/isa.hpp"

namespace nimtor::sim {

inline constexpr std::int64_t kTicksPerSecond = 2048;
inline constexpr std::size_t kMaxEngines = 3;
// An engine that has run this many statements in one tick stops with `spins`.
inline constexpr std::int64_t kSpinLimit = 100000;
// Runs and trigger times are held within this many seconds of 0 (about 11.6 days).
inline constexpr double kMaxSeconds = 1e6;

// The outputs in their fixed order: LED 1 to 9, then aux.
inline constexpr std::size_t kOutputCount = 10;
inline constexpr std::size_t kAuxOutput = 9;
inline constexpr std::string_view kOutputNames[kOutputCount] = {
    "led1", "led2", "led3", "led4", "led5", "led6", "led7", "led8", "led9", "aux"};
using Levels = std::array<std::uint8_t, kOutputCount>;

struct Options {
  double seconds = 10;            // the run ends after the last tick at or below this time
  std::uint8_t rd = 0;            // the shared rd at the start
  std::vector<double> triggerAt;  // seconds at which the external trigger e is latched
  // The most work the run may do, in ticks visited plus statements run; when it is spent
  // the run stops with RunEnd::Budget. A caller that must answer at once (the page, within
  // a keystroke) runs with one and hands a run that does not fit to where time is no issue.
  // A tick is never cut short, so a run may overshoot by one tick's statements.
  std::optional<std::int64_t> budget;
};

// The tick nearest to `seconds`, a half tick up.
std::int64_t tickAt(double seconds);
// The last tick at or below `seconds`, 0 at least.
std::int64_t lastTickOf(double seconds);

// Engine k runs the k-th segment of the program's table order (sorted by name).
std::vector<std::int64_t> engineStarts(const Program& program);

enum class EventKind : std::uint8_t {
  Interrupt,
  Signal,  // the external trigger sent
  End,
  NoInstruction,  // a word no statement gives
  PastEnd,        // the program counter outside the memory
  Spins,          // kSpinLimit statements in one tick
  Deadlock,       // every engine left waits for triggers no one can send
};
std::string_view eventName(EventKind kind);  // as the events file spells it
bool isError(EventKind kind);

struct Event {
  std::int64_t tick = 0;
  int engine = 0;  // 1 to 3; 0 for a deadlock
  EventKind kind = EventKind::Interrupt;
  std::optional<std::int64_t> address;  // none for a deadlock
};

enum class Status : std::uint8_t {
  Running,  // only inside a tick
  Timed,    // inside a wait or ramp
  Waiting,  // for triggers
  Stopped,
};

// What a viewer shows of one engine. The program counter is the address of the
// statement in progress (a wait, a ramp, a trigger waited on) or where the engine stopped.
struct EngineView {
  std::int64_t pc = 0;
  std::uint8_t pwm = 0;
  std::uint8_t ra = 0;
  std::uint8_t rb = 0;
  Status status = Status::Running;
  friend bool operator==(const EngineView&, const EngineView&) = default;
};

struct Snapshot {
  std::int64_t tick = 0;
  std::span<const EngineView> engines;  // engine 1 first; valid during the call only
  std::uint8_t rc = 0;
  std::uint8_t rd = 0;
};

// One statement run, with the engine's PWM and variables after it.
struct StatementRun {
  std::int64_t tick = 0;
  int engine = 0;  // 1 to 3
  std::int64_t address = 0;
  std::int64_t start = 0;  // the engine's start address, from which branch targets count
  std::uint16_t word = 0;
  const Form* form = nullptr;  // the statement the word ran as
  std::uint8_t pwm = 0;
  std::array<std::uint8_t, 4> variables{};  // ra, rb, rc, rd
};

enum class Ending : std::uint8_t {
  Running,  // inside a wait or ramp when time ran out
  WaitingForTriggers,
  Ended,  // by an end statement
  NoInstruction,
  PastEnd,
  Spins,
};

struct EngineEnding {
  Ending ending = Ending::Running;
  std::int64_t address = 0;  // the program counter at the end
  std::int64_t tick = 0;     // when it stopped; the last tick for an engine still going
  friend bool operator==(const EngineEnding&, const EngineEnding&) = default;
};

enum class RunEnd : std::uint8_t {
  TimeUp,
  AllStopped,
  Deadlock,
  Budget,  // Options::budget was spent: the run is incomplete
};

struct RunResult {
  std::vector<EngineEnding> engines;  // engine 1 first
  std::int64_t lastTick = 0;          // the last tick run
  RunEnd end = RunEnd::TimeUp;
  bool errors = false;  // any error event (exit status 1)
};

// Told everything a run produces, in the order it happens. `outputs` comes for tick 0 and
// then for each tick after which some output differs from the last call; `state` likewise
// for the engine views and rc, rd. Both come once per tick at most, after the tick's
// statements ran.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void outputs(std::int64_t /*tick*/, const Levels& /*levels*/) {}
  virtual void event(const Event& /*event*/) {}
  virtual void statement(const StatementRun& /*run*/) {}
  virtual void state(const Snapshot& /*snapshot*/) {}
  virtual void finished(const RunResult& /*result*/) {}
  // False when state() is ignored: comparing the engines' views after every tick is a
  // good part of the cost of a run that changes at every tick.
  virtual bool wantsState() const { return true; }
  // True for an observer that can be told that the run repeats itself (repeat()) instead
  // of seeing every tick of the repeats: a run that comes back to a state it was in is
  // then simulated once round and the rest taken as told. Such an observer is given no
  // statements and no state for the ticks repeated.
  virtual bool takesRepeats() const { return false; }
  // The outputs and events of ticks `from` + 1 to `from` + `period` (the last `events`
  // events given) come `times` times more, each a period after the one before.
  virtual void repeat(std::int64_t /*from*/, std::int64_t /*period*/, std::int64_t /*times*/,
                      std::size_t /*events*/) {}
};

// Hands everything on to several observers, in their order.
class Fanout : public Observer {
 public:
  explicit Fanout(std::vector<Observer*> observers) : observers_(std::move(observers)) {}
  void outputs(std::int64_t tick, const Levels& levels) override;
  void event(const Event& event) override;
  void statement(const StatementRun& run) override;
  void state(const Snapshot& snapshot) override;
  void finished(const RunResult& result) override;
  bool wantsState() const override;

 private:
  std::vector<Observer*> observers_;
};

// Runs an engine from each of the first three `starts` (engine 1 first) until time runs
// out, every engine has stopped, or the engines deadlock.
RunResult simulate(const ProgramWords& words, std::span<const std::int64_t> starts,
                   const Options& options, Observer& observer);

}  // namespace nimtor::sim
