// The page's two calls. Assembly wires the same sinks as `nimtor --json --emit=c`, so
// the page's JSON and downloads cannot drift from the command line's.
#include "api/playground.hpp"

#include <sstream>

#include "asm/report.hpp"
#include "output/c_header.hpp"
#include "output/program_files.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"
#include "sim/run_text.hpp"

namespace nimtor::api {

AssembledSource assembleSource(std::string_view source, std::string_view name) {
  AssemblerContext ctx;
  ctx.explain = true;  // as --json sets it: the details carry the suggestions
  std::ostringstream list;
  ListingWriter listing(list);
  JsonReport json;
  Sinks sinks{&listing, &json};
  runPasses(ctx, source, sinks);
  listing.finish(ctx);
  const Program program = programOf(ctx);
  std::ostringstream object;
  std::ostringstream binary;
  std::ostringstream header;
  std::ostringstream document;
  writeObjectFile(object, program);
  writeBinaryFile(binary, program);
  const std::string base = changeFileExt(name, "");
  writeCHeader(header, program, base.substr(base.find_last_of('/') + 1), name);
  json.write(document, ctx, name);
  return {std::move(document).str(), std::move(object).str(), std::move(list).str(),
          std::move(binary).str(), std::move(header).str()};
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
    run_.levels.insert(run_.levels.end(), levels.begin(), levels.end());
  }
  void event(const sim::Event& event) override {
    ++run_.eventCount;
    if (run_.events.size() < limits_.events) run_.events.push_back(event);
  }
  // The page shows no engine state: not comparing it after every tick is a good part of
  // a busy run's time.
  bool wantsState() const override { return false; }

 private:
  RunRecord& run_;
  const RunLimits& limits_;
};

}  // namespace

RunRecord runProgram(const ProgramWords& words, std::span<const std::int64_t> starts,
                     const sim::Options& options, const RunLimits& limits) {
  RunRecord run;
  Recorder recorder(run, limits);
  run.result = sim::simulate(words, starts, options, recorder);
  return run;
}

std::string runSummaryJson(const RunRecord& run) {
  std::string out = "{\"lastTick\":";
  appendDecimal(out, run.result.lastTick);
  out += ",\"end\":";
  appendJsonString(out, sim::runEndText(run.result));
  out += run.result.errors ? ",\"errors\":true" : ",\"errors\":false";
  out += ",\"engines\":[";
  for (std::size_t i = 0; i < run.result.engines.size(); ++i) {
    out += i == 0 ? "{\"ending\":" : ",{\"ending\":";
    appendJsonString(out, sim::endingText(run.result.engines[i]));
    out += ",\"tick\":";
    appendDecimal(out, run.result.engines[i].tick);
    out += '}';
  }
  out += "],\"events\":[";
  for (std::size_t i = 0; i < run.events.size(); ++i) {
    const sim::Event& e = run.events[i];
    out += i == 0 ? "{\"tick\":" : ",\n{\"tick\":";
    appendDecimal(out, e.tick);
    out += ",\"engine\":";
    appendDecimal(out, e.engine);
    out += ",\"event\":";
    appendJsonString(out, sim::eventName(e.kind));
    out += sim::isError(e.kind) ? ",\"error\":true" : ",\"error\":false";
    out += ",\"address\":";
    if (e.address) {
      appendJsonString(out, intToHex(*e.address, 2));
    } else {
      out += "null";
    }
    out += '}';
  }
  out += "],\"eventCount\":";
  appendDecimal(out, run.eventCount);
  out += ",\"cutAt\":";
  if (run.cutAt) {
    appendDecimal(out, *run.cutAt);
  } else {
    out += "null";
  }
  out += "}\n";
  return out;
}

}  // namespace nimtor::api
