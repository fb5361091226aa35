// The page's calls. Assembly wires the same sinks as `nimtor --json --emit=c`, so the
// page's JSON and downloads cannot drift from the command line's.
#include "api/playground.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "asm/mnemonics.hpp"
#include "asm/report.hpp"
#include "output/c_header.hpp"
#include "output/program_files.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"
#include "sim/run_text.hpp"

namespace nimtor::api {

AssembledSource assembleSource(std::string_view source, std::string_view name) {
  std::ostringstream list;
  ListingWriter listing(list);
  // As --json assembles: warnings, and details that carry the suggestions.
  const Analysis analysis = assemble(source, AssemblyOptions{}, &listing);
  const Program& program = analysis.program;
  std::ostringstream object;
  std::ostringstream binary;
  std::ostringstream header;
  std::ostringstream document;
  writeObjectFile(object, program);
  writeBinaryFile(binary, program);
  const std::string base = changeFileExt(name, "");
  writeCHeader(header, program, base.substr(base.find_last_of('/') + 1), name);
  writeJsonDocument(document, analysis, source, name);
  const std::string reason = analysis.faultReason();
  const Json run = {{"runs", reason.empty()},
                    {"reason", reason},
                    {"starts", reason.empty() ? Json(sim::engineStarts(program)) : Json::array()}};
  return {std::move(document).str(), std::move(object).str(), std::move(list).str(),
          std::move(binary).str(),   std::move(header).str(), dumpJson(run)};
}

namespace {

// The rows that direct the assembler rather than give the engines a statement.
bool isDirective(const Mnemonic& m) {
  return m.encode == encodeSegment || m.encode == encodeDs || m.encode == encodeDw;
}

}  // namespace

std::string factsJson() {
  Json outputs = Json::array();
  for (std::size_t o = 0; o < sim::kOutputCount; ++o)
    outputs.push_back({{"name", sim::kOutputNames[o]},
                       {"lane", sim::laneName(o)},
                       {"colour", sim::kOutputColours[o]}});
  Json statements = Json::array();
  for (const Mnemonic& m : kMnemonics)
    statements.push_back({{"mnemonic", m.text}, {"usage", m.usage}, {"directive", isDirective(m)}});
  const RunLimits limits;
  const Json facts = {
      {"memoryWords", kMemoryWords},
      {"ticksPerSecond", sim::kTicksPerSecond},
      {"engines", sim::kMaxEngines},
      {"outputs", outputs},
      {"variables", kVariableNames},
      {"statements", statements},
      {"run",
       {{"longestSeconds", sim::kMaxSeconds},
        {"largestRd", std::numeric_limits<decltype(sim::Options::rd)>::max()},
        {"rows", limits.rows},
        {"events", limits.events},
        {"pageBudget", kPageRunBudget}}},
  };
  return dumpJson(facts) + "\n";
}

namespace {

class Recorder : public sim::Observer {
 public:
  Recorder(RunRecord& run, const RunLimits& limits) : run_(run), limits_(limits) {}

  void outputs(std::int64_t tick, const sim::Levels& levels) override {
    if (run_.cutAt) return;
    if (run_.ticks.size() >= limits_.rows) {
      run_.cutAt = tick;
      return;
    }
    run_.ticks.push_back(tick);
    // Whole rows: inserting each row's ten bytes as a range called memcpy, a good part of
    // a busy run's time.
    run_.levels.push_back(levels);
  }
  void event(const sim::Event& event) override {
    ++run_.eventCount;
    if (run_.events.size() < limits_.events) run_.events.push_back(event);
  }
  // The page shows no engine state: not comparing it after every tick is a good part of
  // a busy run's time.
  bool wantsState() const override { return false; }
  bool takesRepeats() const override { return true; }
  // A repeating run's rows and events, copied a period on, a round at a time: most of
  // sync.src's minute is twenty beats played over and over.
  void repeat(std::int64_t from, std::int64_t period, std::int64_t times,
              std::size_t events) override {
    const auto first = static_cast<std::size_t>(
        std::upper_bound(run_.ticks.begin(), run_.ticks.end(), from) - run_.ticks.begin());
    const std::size_t round = run_.ticks.size() - first;
    // Below the bound every event so far is kept, the round's last.
    const std::size_t eventsTo = run_.events.size();
    const bool keeping = eventsTo < limits_.events;
    for (std::int64_t k = 1; k <= times; ++k) {
      // Once there is nothing more to keep, the rest are counted at once: a million
      // seconds of a square wave are a billion rounds.
      if ((run_.cutAt || round == 0) && (events == 0 || run_.events.size() >= limits_.events)) {
        run_.eventCount += (times - k + 1) * static_cast<std::int64_t>(events);
        return;
      }
      const std::int64_t shift = k * period;
      if (!run_.cutAt) {
        const std::size_t at = run_.ticks.size();
        const std::size_t rows = std::min(round, limits_.rows - at);
        run_.ticks.resize(at + rows);
        run_.levels.resize(at + rows);
        for (std::size_t r = 0; r < rows; ++r) run_.ticks[at + r] = run_.ticks[first + r] + shift;
        std::copy_n(run_.levels.begin() + static_cast<std::ptrdiff_t>(first), rows,
                    run_.levels.begin() + static_cast<std::ptrdiff_t>(at));
        if (rows < round) run_.cutAt = run_.ticks[first + rows] + shift;
      }
      if (!keeping) {
        run_.eventCount += static_cast<std::int64_t>(events);
        continue;
      }
      for (std::size_t i = eventsTo - events; i < eventsTo; ++i) {
        sim::Event e = run_.events[i];
        e.tick += shift;
        event(e);
      }
    }
  }

 private:
  RunRecord& run_;
  const RunLimits& limits_;
};

constexpr std::size_t kReservedRows = 1u << 18;

}  // namespace

RunRecord runProgram(const ProgramWords& words, std::span<const std::int64_t> starts,
                     const sim::Options& options, const RunLimits& limits) {
  RunRecord run;
  // Room from the start for the rows of a busy run, a row a tick (up to a quarter of a
  // million): grown as they come, the arrays are copied at each doubling.
  const auto ticks = static_cast<std::size_t>(sim::lastTickOf(options.seconds) + 1);
  const std::size_t rows = std::min({limits.rows, kReservedRows, ticks});
  run.ticks.reserve(rows);
  run.levels.reserve(rows);
  Recorder recorder(run, limits);
  run.result = sim::simulate(words, starts, options, recorder);
  // Once over the rows at the end (the same test as each row came was no cheaper), each row
  // as two words: byte by byte, this pass was a seventh of a busy run's time in the page.
  static_assert(sizeof(sim::Levels) == sizeof(std::uint64_t) + sizeof(std::uint16_t));
  std::uint64_t first = 0;
  std::uint16_t rest = 0;
  for (const sim::Levels& row : run.levels) {
    std::uint64_t a = 0;
    std::uint16_t b = 0;
    std::memcpy(&a, row.data(), sizeof a);
    std::memcpy(&b, row.data() + sizeof a, sizeof b);
    first |= a;
    rest |= b;
  }
  sim::Levels seen{};
  std::memcpy(seen.data(), &first, sizeof first);
  std::memcpy(seen.data() + sizeof first, &rest, sizeof rest);
  for (std::size_t o = 0; o < seen.size(); ++o) run.lit[o] = seen[o] != 0;
  return run;
}

std::string runSummaryJson(const RunRecord& run) {
  Json engines = Json::array();
  for (const sim::EngineEnding& e : run.result.engines)
    engines.push_back({{"ending", sim::endingText(e)}, {"tick", e.tick}});
  Json events = Json::array();
  for (const sim::Event& e : run.events)
    events.push_back({{"tick", e.tick},
                      {"engine", e.engine},
                      {"event", sim::eventName(e.kind)},
                      {"error", sim::isError(e.kind)},
                      {"address", e.address ? Json(intToHex(*e.address, 2)) : Json(nullptr)}});
  const Json head = {{"lastTick", run.result.lastTick},
                     {"end", sim::runEndText(run.result)},
                     {"errors", run.result.errors},
                     {"engines", engines}};
  std::string out = dumpJson(head);
  out.pop_back();  // the events follow, one to a line
  (out += ",\"events\":") += jsonLines(events);
  const Json tail = {{"eventCount", run.eventCount},
                     {"cutAt", run.cutAt ? Json(*run.cutAt) : Json(nullptr)}};
  (out += ',') += dumpJson(tail).substr(1);
  return out + "\n";
}

}  // namespace nimtor::api
