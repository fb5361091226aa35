// The engines and their scheduler. Each tick: latch the external trigger, end the steps
// that are due, then run engines 1, 2, 3 in rounds until none makes progress, so that a
// trigger sent by a later engine frees an earlier one in the same tick. Every word is
// decoded once, up front: nothing writes to the program memory while the engines run.
#include "sim/simulator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "isa/instruction.hpp"

namespace nimtor::sim {

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// A latch bit per trigger source: bit k-1 for engine k, then the external trigger.
constexpr unsigned kExternal = 1u << kMaxEngines;
// A map row drives LEDs 1 to 9 from its bits 0 to 8; its other bits drive nothing.
constexpr unsigned kMapRowLeds = 9;
// ramp x, p, y takes its step count from the low bits of x, as wide as the count field.
constexpr unsigned kRampCountMask = lowBits(kRampImm.fields[1].width);

bool inMemory(std::int64_t address) {
  return address >= 0 && address < kMemoryWords;
}

double heldSeconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  return std::clamp(seconds, -kMaxSeconds, kMaxSeconds);
}

struct Engine {
  int number = 1;
  std::int64_t start = 0;
  std::int64_t pc = 0;
  std::uint8_t pwm = 0;
  std::array<std::uint8_t, 2> own{};  // ra, rb
  std::uint16_t mapping = 0;          // bit n drives output n
  std::int64_t tableStart = 0;
  std::int64_t tableEnd = 0;
  std::int64_t row = 0;
  std::array<unsigned, kMemoryWords> loops{};      // each branch word's loop counter
  std::array<unsigned, kMemoryWords> loopLimit{};  // the count a branch x read at L = 0
  unsigned latched = 0;
  unsigned awaited = 0;
  Status status = Status::Running;
  // While timed: each step lasts stepTicks and moves the PWM by `direction` at its end.
  std::int64_t stepTicks = 0;
  std::int64_t stepsLeft = 0;
  std::int64_t stepEnd = 0;
  int direction = 0;
  std::int64_t runThisTick = 0;  // statements run in tick countedTick
  std::int64_t countedTick = -1;
  EngineEnding ending;

  EngineView view() const { return {pc, pwm, own[0], own[1], status}; }
};

class Machine {
 public:
  Machine(const ProgramWords& words, std::span<const std::int64_t> starts, const Options& options,
          Observer& observer)
      : words_(words),
        lastTick_(lastTickOf(options.seconds)),
        budget_(options.budget.value_or(kNever)),
        observer_(observer),
        wantsState_(observer.wantsState()),
        repeats_(observer.takesRepeats() && !wantsState_) {
    for (std::size_t a = 0; a < code_.size(); ++a) code_[a] = decode(words[a]);
    for (std::size_t k = 0; k < std::min(starts.size(), kMaxEngines); ++k) {
      Engine e;
      e.number = static_cast<int>(k + 1);
      e.start = starts[k];
      e.pc = starts[k];
      engines_.push_back(e);
    }
    shared_[1] = options.rd;
    for (double seconds : options.triggerAt)
      if (const std::int64_t tick = tickAt(seconds); tick >= 0) triggerTicks_.push_back(tick);
    std::sort(triggerTicks_.begin(), triggerTicks_.end());
    triggerTicks_.erase(std::unique(triggerTicks_.begin(), triggerTicks_.end()),
                        triggerTicks_.end());
  }

  RunResult run() {
    for (;;) {
      // Between ticks every engine is timed, waiting or stopped: only tick 0, an engine
      // set free or the external trigger give the engines something to run.
      bool due = now_ == 0;
      if (nextTrigger_ < triggerTicks_.size() && triggerTicks_[nextTrigger_] == now_) {
        for (Engine& e : engines_) e.latched |= kExternal;
        ++nextTrigger_;
        due = true;
      }
      if (endSteps()) due = true;
      ++work_;
      bool progress = due;
      while (progress) {
        progress = false;
        for (Engine& e : engines_)
          if (advance(e)) progress = true;
      }
      report();
      if (stopped_ == engines_.size()) return finish(RunEnd::AllStopped, now_);
      if (jumpedBack_) {
        jumpedBack_ = false;
        skipRepeats();
      }
      // When nothing ran, the step ends endSteps() found are still the engines' next ones.
      const std::int64_t next = std::min(due ? nextStepEnd() : nextStepEnd_, nextTrigger());
      if (next == kNever) {
        emit(EventKind::Deadlock, 0, std::nullopt);
        return finish(RunEnd::Deadlock, now_);
      }
      if (next > lastTick_) return finish(RunEnd::TimeUp, lastTick_);
      if (work_ >= budget_) return finish(RunEnd::Budget, now_);
      now_ = next;
    }
  }

 private:
  std::uint8_t& variable(Engine& e, unsigned index) {
    return index < e.own.size() ? e.own[index] : shared_[index - e.own.size()];
  }

  void emit(EventKind kind, int engine, std::optional<std::int64_t> address) {
    if (isError(kind)) errors_ = true;
    ++emitted_;
    observer_.event(Event{now_, engine, kind, address});
  }

  void stop(Engine& e, Ending ending) {
    ++stopped_;
    e.status = Status::Stopped;
    e.ending = EngineEnding{ending, e.pc, now_};
  }

  void fail(Engine& e, Ending ending, EventKind kind) {
    stop(e, ending);
    emit(kind, e.number, e.pc);
  }

  // True when an engine was set free. Finds the next step end of the engines still timed.
  bool endSteps() {
    bool freed = false;
    nextStepEnd_ = kNever;
    for (Engine& e : engines_) {
      if (e.status != Status::Timed) continue;
      if (e.stepEnd == now_) {
        e.pwm = static_cast<std::uint8_t>(std::clamp(e.pwm + e.direction, 0, 255));
        if (--e.stepsLeft == 0) {
          e.status = Status::Running;
          ++e.pc;
          freed = true;
          continue;
        }
        e.stepEnd += e.stepTicks;
      }
      nextStepEnd_ = std::min(nextStepEnd_, e.stepEnd);
    }
    return freed;
  }

  // Runs `e` until it is timed, waits for a trigger it lacks, or stops; true when it ran
  // a statement or a trigger it waited for arrived.
  bool advance(Engine& e) {
    bool progress = false;
    if (e.status == Status::Waiting) {
      if ((e.latched & e.awaited) != e.awaited) return false;
      e.latched &= ~e.awaited;
      e.status = Status::Running;
      ++e.pc;
      progress = true;
    }
    while (e.status == Status::Running) {
      if (e.countedTick != now_) {
        e.countedTick = now_;
        e.runThisTick = 0;
      }
      if (e.runThisTick == kSpinLimit) {
        fail(e, Ending::Spins, EventKind::Spins);
      } else if (!inMemory(e.pc)) {
        fail(e, Ending::PastEnd, EventKind::PastEnd);
      } else if (const auto a = static_cast<std::size_t>(e.pc); code_[a].op == Op::Dw) {
        fail(e, Ending::NoInstruction, EventKind::NoInstruction);
      } else {
        execute(e, code_[a]);
        // Only a jump back can bring a run round to a state it was in.
        if (repeats_ && e.status == Status::Running && e.pc <= static_cast<std::int64_t>(a))
          jumpedBack_ = true;
        ++e.runThisTick;
        ++work_;
        const StatementRun run{now_,
                               e.number,
                               static_cast<std::int64_t>(a),
                               e.start,
                               words_[a],
                               &formOf(code_[a].op),
                               e.pwm,
                               {e.own[0], e.own[1], shared_[0], shared_[1]}};
        observer_.statement(run);
        progress = true;
      }
    }
    return progress;
  }

  // A wait (direction 0, one step) or a ramp at address `a`; a step time of 0 takes no time.
  void time(Engine& e, std::int64_t a, std::int64_t ticks, std::int64_t steps, int direction) {
    if (steps == 0) {  // ramp x, p, y with y = 0
      steps = 1;
      direction = 0;
    }
    if (ticks == 0) {
      e.pwm =
          static_cast<std::uint8_t>(std::clamp<std::int64_t>(e.pwm + direction * steps, 0, 255));
      return;
    }
    e.pc = a;
    e.status = Status::Timed;
    e.stepTicks = ticks;
    e.stepsLeft = steps;
    e.direction = direction;
    e.stepEnd = now_ + ticks;
  }

  void branch(Engine& e, std::size_t a, unsigned count, unsigned target) {
    unsigned& loops = e.loops[a];
    if (count == 0) {
      e.pc = decodeTarget(target, e.start);
    } else if (loops < count) {
      ++loops;
      e.pc = decodeTarget(target, e.start);
    } else {
      loops = 0;
    }
  }

  void activate(Engine& e) {
    remap_ = true;
    e.mapping = inMemory(e.row)
                    ? static_cast<std::uint16_t>(words_[static_cast<std::size_t>(e.row)] &
                                                 lowBits(kMapRowLeds))
                    : 0;
  }

  void trigger(Engine& e, std::int64_t a, const Instruction& in) {
    for (std::size_t j = 0; j < engines_.size(); ++j)
      if (((in.sendTo.engines >> j) & 1) != 0) engines_[j].latched |= 1u << (e.number - 1);
    if (in.sendTo.external) emit(EventKind::Signal, e.number, a);
    const unsigned wanted = in.waitFor.engines | (in.waitFor.external ? kExternal : 0);
    if (wanted == 0) return;
    if ((e.latched & wanted) == wanted) {
      e.latched &= ~wanted;
    } else {
      e.pc = a;
      e.status = Status::Waiting;
      e.awaited = wanted;
    }
  }

  void execute(Engine& e, const Instruction& in) {
    const std::int64_t a = e.pc;
    const auto at = static_cast<std::size_t>(a);
    const int direction = in.increment.negative ? -1 : 1;
    e.pc = a + 1;
    switch (in.op) {
      case Op::Wait:
        time(e, a, stepTicks(in.step), 1, 0);
        break;
      case Op::RampImm:
        time(e, a, stepTicks(in.step), in.increment.magnitude, direction);
        break;
      case Op::RampVar:
        time(e, a, stepTicks({in.step.prescale, variable(e, in.x) & kRampCountMask}),
             variable(e, in.y), direction);
        break;
      case Op::SetPwmImm:
        e.pwm = static_cast<std::uint8_t>(in.value);
        break;
      case Op::SetPwmVar:
        e.pwm = variable(e, in.x);
        break;
      case Op::Ld:
        variable(e, in.x) = static_cast<std::uint8_t>(in.value);
        break;
      case Op::AddImm:
        variable(e, in.x) = static_cast<std::uint8_t>(variable(e, in.x) + in.value);
        break;
      case Op::SubImm:
        variable(e, in.x) = static_cast<std::uint8_t>(variable(e, in.x) - in.value);
        break;
      case Op::AddVar:
        variable(e, in.x) = static_cast<std::uint8_t>(variable(e, in.y) + variable(e, in.z));
        break;
      case Op::SubVar:
        variable(e, in.x) = static_cast<std::uint8_t>(variable(e, in.y) - variable(e, in.z));
        break;
      case Op::Rst:
        e.pc = e.start;
        break;
      case Op::Int:
        emit(EventKind::Interrupt, e.number, a);
        break;
      case Op::End:
        e.pc = a;
        if (in.reset) e.pwm = 0;
        if (in.interrupt) emit(EventKind::Interrupt, e.number, a);
        emit(EventKind::End, e.number, a);
        stop(e, Ending::Ended);
        break;
      case Op::Trigger:
        trigger(e, a, in);
        break;
      case Op::BranchLoop:
        branch(e, at, in.value, in.target);
        break;
      case Op::BranchVar:
        if (e.loops[at] == 0) e.loopLimit[at] = variable(e, in.x);
        branch(e, at, e.loopLimit[at], in.target);
        break;
      case Op::Jne:
        jump(e, a, in, variable(e, in.x) != variable(e, in.y));
        break;
      case Op::Jl:
        jump(e, a, in, variable(e, in.x) < variable(e, in.y));
        break;
      case Op::Jge:
        jump(e, a, in, variable(e, in.x) >= variable(e, in.y));
        break;
      case Op::Je:
        jump(e, a, in, variable(e, in.x) == variable(e, in.y));
        break;
      case Op::MuxSel:
        remap_ = true;
        e.mapping = static_cast<std::uint16_t>(in.value == 0         ? 0
                                               : in.value == kAuxLed ? 1u << kAuxOutput
                                                                     : 1u << (in.value - 1));
        break;
      case Op::MuxClr:
        remap_ = true;
        e.mapping = 0;
        break;
      case Op::MuxLdStart:
        e.tableStart = in.target;
        break;
      case Op::MuxLdEnd:
        e.tableEnd = in.target;
        break;
      case Op::MuxLdAddr:
        e.row = in.target;
        break;
      case Op::MuxMapStart:
        e.tableStart = in.target;
        e.row = e.tableStart;
        activate(e);
        break;
      case Op::MuxMapAddr:
        e.row = in.target;
        activate(e);
        break;
      case Op::MuxLdNext:
      case Op::MuxMapNext:
        e.row = e.row == e.tableEnd ? e.tableStart : e.row + 1;
        if (in.op == Op::MuxMapNext) activate(e);
        break;
      case Op::MuxLdPrev:
      case Op::MuxMapPrev:
        e.row = e.row == e.tableStart ? e.tableEnd : e.row - 1;
        if (in.op == Op::MuxMapPrev) activate(e);
        break;
      case Op::Dw:  // never run: advance() stops the engine first
        break;
    }
  }

  static void jump(Engine& e, std::int64_t a, const Instruction& in, bool taken) {
    if (taken) e.pc = decodeSkip(in.target, a);
  }

  // The lowest-numbered engine whose mapping holds an output drives it. That changes only
  // with a multiplexer statement, so it is worked out then rather than at every tick.
  void remap() {
    static constexpr std::uint8_t kDark = 0;
    sources_.fill(&kDark);
    for (auto e = engines_.rbegin(); e != engines_.rend(); ++e)
      for (unsigned mapping = e->mapping; mapping != 0; mapping &= mapping - 1)
        sources_[static_cast<std::size_t>(std::countr_zero(mapping))] = &e->pwm;
    driven_ = 0;
    for (std::size_t o = 0; o < kOutputCount; ++o)
      if (sources_[o] != &kDark) drivenOutputs_[driven_++] = o;
    remap_ = false;
  }

  void compareOutput(std::size_t o, bool& changed) {
    const std::uint8_t level = *sources_[o];
    if (level != levels_[o]) {
      levels_[o] = level;
      changed = true;
    }
  }

  // What was last reported is compared and updated value by value: building the new values
  // apart and comparing whole arrays made the processor wait for the fresh stores at every
  // tick, a third of the time of a run with a change at every tick.
  void report() {
    bool outputsChanged = !reported_;
    if (remap_) {
      // An output no engine drives any more goes dark now; after that it cannot change.
      remap();
      for (std::size_t o = 0; o < kOutputCount; ++o) compareOutput(o, outputsChanged);
    } else {
      for (std::size_t i = 0; i < driven_; ++i) compareOutput(drivenOutputs_[i], outputsChanged);
    }
    if (outputsChanged) observer_.outputs(now_, levels_);
    reported_ = true;
    if (!wantsState_) return;
    bool stateChanged = !stateReported_ || shared_ != shownShared_;
    for (std::size_t k = 0; k < engines_.size(); ++k) {
      const EngineView view = engines_[k].view();
      if (view != views_[k]) {
        views_[k] = view;
        stateChanged = true;
      }
    }
    if (stateChanged) {
      shownShared_ = shared_;
      observer_.state(
          Snapshot{now_, std::span(views_.data(), engines_.size()), shared_[0], shared_[1]});
    }
    stateReported_ = true;
  }

  // The next tick at which a step ends, or the external trigger comes; kNever for none.
  // (Plain numbers: an optional, returned once per tick, was a tenth of the time of a run
  // with a change at every tick.)
  std::int64_t nextStepEnd() const {
    std::int64_t next = kNever;
    for (const Engine& e : engines_)
      if (e.status == Status::Timed) next = std::min(next, e.stepEnd);
    return next;
  }
  std::int64_t nextTrigger() const {
    return nextTrigger_ < triggerTicks_.size() ? triggerTicks_[nextTrigger_] : kNever;
  }

  // All that decides what the engines do from here on, ticks counted from now. Taken
  // between ticks, after a jump back: the program counters, the variables, what each
  // engine waits for and how far into its step it is. (The levels follow from the PWMs and
  // mappings.)
  std::vector<std::int64_t> stateKey() const {
    std::vector<std::int64_t> key{shared_[0], shared_[1], errors_ ? 1 : 0};
    for (const Engine& e : engines_) {
      key.insert(key.end(),
                 {e.pc, e.pwm, e.own[0], e.own[1], e.mapping, e.tableStart, e.tableEnd, e.row,
                  e.latched, e.awaited, static_cast<std::int64_t>(e.status),
                  static_cast<std::int64_t>(e.ending.ending), e.ending.address, e.ending.tick});
      if (e.status == Status::Timed)
        key.insert(key.end(), {e.stepTicks, e.stepsLeft, e.stepEnd - now_, e.direction});
      // A loop's limit counts only while the loop is under way.
      for (std::size_t a = 0; a < kMemoryWords; ++a)
        if (e.loops[a] != 0)
          key.insert(key.end(), {static_cast<std::int64_t>(a), e.loops[a], e.loopLimit[a]});
      key.push_back(-1);
    }
    return key;
  }

  // Once the run is in a state it was in before, it goes round the same ticks again and
  // again: the whole rounds that end within the run's time (and its budget) are handed
  // to the observer as repeats, and the engines' clock set forward past them.
  void skipRepeats() {
    if (nextTrigger_ < triggerTicks_.size()) return;  // the external trigger breaks the round
    std::vector<std::int64_t> key = stateKey();
    const auto [at, added] = anchors_.try_emplace(std::move(key), Anchor{now_, work_, emitted_});
    if (added) {
      if (anchors_.size() >= kMostAnchors) repeats_ = false;
      return;
    }
    const Anchor then = at->second;
    const std::int64_t period = now_ - then.tick;
    const std::int64_t work = work_ - then.work;
    std::int64_t times = (lastTick_ - now_) / period;
    // The run as made tick by tick stops once its work reaches the budget.
    if (budget_ != kNever) times = std::min(times, (budget_ - 1 - work_) / work);
    if (times <= 0) return;
    const std::size_t events = emitted_ - then.events;
    observer_.repeat(then.tick, period, times, events);
    const std::int64_t skipped = times * period;
    now_ += skipped;
    for (Engine& e : engines_)
      if (e.status == Status::Timed) e.stepEnd += skipped;
    if (nextStepEnd_ != kNever) nextStepEnd_ += skipped;
    work_ += times * work;
    emitted_ += static_cast<std::size_t>(times) * events;
    // What is left is shorter than a round.
    anchors_.clear();
    repeats_ = false;
  }

  RunResult finish(RunEnd end, std::int64_t lastTick) {
    RunResult result;
    result.lastTick = lastTick;
    result.end = end;
    result.errors = errors_;
    for (const Engine& e : engines_) {
      if (e.status == Status::Stopped) {
        result.engines.push_back(e.ending);
      } else {
        const Ending ending =
            e.status == Status::Waiting ? Ending::WaitingForTriggers : Ending::Running;
        result.engines.push_back(EngineEnding{ending, e.pc, lastTick});
      }
    }
    observer_.finished(result);
    return result;
  }

  const ProgramWords& words_;
  std::array<Instruction, kMemoryWords> code_{};
  std::vector<Engine> engines_;
  std::array<std::uint8_t, 2> shared_{};  // rc, rd
  std::vector<std::int64_t> triggerTicks_;
  std::size_t nextTrigger_ = 0;
  std::int64_t nextStepEnd_ = kNever;  // as endSteps() left it
  std::int64_t lastTick_ = 0;
  const std::int64_t budget_;
  std::int64_t work_ = 0;  // ticks visited and statements run
  std::int64_t now_ = 0;
  Observer& observer_;
  const bool wantsState_;
  bool errors_ = false;
  // What report() last told the observer.
  bool reported_ = false;
  bool stateReported_ = false;
  Levels levels_{};
  std::array<EngineView, kMaxEngines> views_{};
  std::array<std::uint8_t, 2> shownShared_{};
  std::array<const std::uint8_t*, kOutputCount> sources_{};  // the PWM value each output shows
  std::array<std::size_t, kOutputCount> drivenOutputs_{};    // those some engine drives
  std::size_t driven_ = 0;
  bool remap_ = true;
  std::size_t stopped_ = 0;
  // Looking for a repeat: the states after jumps back, with when they were seen. A run
  // that has not come round after this many gives up looking.
  struct Anchor {
    std::int64_t tick;
    std::int64_t work;
    std::size_t events;
  };
  static constexpr std::size_t kMostAnchors = 4096;
  bool repeats_;
  bool jumpedBack_ = false;
  std::size_t emitted_ = 0;  // events given so far
  std::map<std::vector<std::int64_t>, Anchor> anchors_;
};

}  // namespace

std::int64_t tickAt(double seconds) {
  return static_cast<std::int64_t>(
      std::floor(heldSeconds(seconds) * static_cast<double>(kTicksPerSecond) + 0.5));
}

std::int64_t lastTickOf(double seconds) {
  const double ticks = std::floor(heldSeconds(seconds) * static_cast<double>(kTicksPerSecond));
  return ticks < 0 ? 0 : static_cast<std::int64_t>(ticks);
}

std::vector<std::int64_t> engineStarts(const Program& program) {
  std::vector<std::int64_t> starts;
  for (std::size_t k = 0; k < std::min(program.segments.size(), kMaxEngines); ++k)
    starts.push_back(program.segments[k].address);
  return starts;
}

std::string_view eventName(EventKind kind) {
  switch (kind) {
    case EventKind::Interrupt:
      return "interrupt";
    case EventKind::Signal:
      return "signal";
    case EventKind::End:
      return "end";
    case EventKind::NoInstruction:
      return "no-instruction";
    case EventKind::PastEnd:
      return "past-end";
    case EventKind::Spins:
      return "spins";
    case EventKind::Deadlock:
      return "deadlock";
  }
  return "";
}

bool isError(EventKind kind) {
  return kind == EventKind::NoInstruction || kind == EventKind::PastEnd ||
         kind == EventKind::Spins || kind == EventKind::Deadlock;
}

void Fanout::outputs(std::int64_t tick, const Levels& levels) {
  for (Observer* o : observers_) o->outputs(tick, levels);
}
void Fanout::event(const Event& event) {
  for (Observer* o : observers_) o->event(event);
}
void Fanout::statement(const StatementRun& run) {
  for (Observer* o : observers_) o->statement(run);
}
void Fanout::state(const Snapshot& snapshot) {
  for (Observer* o : observers_) o->state(snapshot);
}
void Fanout::finished(const RunResult& result) {
  for (Observer* o : observers_) o->finished(result);
}
bool Fanout::wantsState() const {
  return std::any_of(observers_.begin(), observers_.end(),
                     [](const Observer* o) { return o->wantsState(); });
}

RunResult simulate(const ProgramWords& words, std::span<const std::int64_t> starts,
                   const Options& options, Observer& observer) {
  return Machine(words, starts, options, observer).run();
}

}  // namespace nimtor::sim
