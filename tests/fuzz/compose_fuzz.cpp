// Fuzz target: any text read as a light (keyframes, or levels when it starts "tick,"), and
// composed when it reads. A composed program must assemble without an error or a warning,
// fit the memory, run without an error event, and show every named output within the
// tolerance of its track and every other output at 0, at every tick of the checked span;
// a refusal must say why. Checked here tick by tick, apart from the composer's own check.
//
// Input: byte 0 the tolerance (mod 6), byte 1 the --until or --period of a levels file
// (0: none, odd: until, even: period; in units of 64 ticks), then the text. Lights longer
// than 40 s are only read, not composed, so that a run stays within a few seconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "asm/report.hpp"
#include "compose/composer.hpp"
#include "compose/keyframes.hpp"
#include "compose/levels.hpp"
#include "sim/simulator.hpp"

namespace {

using namespace nimtor::compose;
using nimtor::Assembly;
using nimtor::kMemoryWords;
namespace sim = nimtor::sim;

constexpr Tick kLongest = 40 * kSecond;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

class Shown : public sim::Observer {
 public:
  void outputs(std::int64_t tick, const sim::Levels& levels) override { rows.push_back({tick, levels}); }
  void event(const sim::Event& e) override { errors = errors || sim::isError(e.kind); }
  bool wantsState() const override { return false; }
  std::vector<std::pair<std::int64_t, sim::Levels>> rows;
  bool errors = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  ComposeOptions options;
  options.tolerance = data[0] % 6;
  if (data[1] != 0) {
    const Tick ticks = Tick{data[1]} * 64;
    if (data[1] % 2 == 1) {
      options.levels.until = ticks;
    } else {
      options.levels.period = ticks;
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const bool levels = isLevels(text);
  const auto read = levels ? readLevels(text, options.levels) : readKeyframes(text);
  if (const auto* faults = std::get_if<std::vector<nimtor::compose::Diagnostic>>(&read)) {
    check(!faults->empty(), "a refused light without a message");
    for (const nimtor::compose::Diagnostic& d : *faults) check(!d.message.empty(), "an empty message");
    return 0;
  }
  const Light& light = std::get<Light>(read);
  const Tick end = checkedEnd(light);
  if (end > kLongest) return 0;

  const Composition c = compose(text, options);
  if (!c.errors.empty()) {
    for (const nimtor::compose::Diagnostic& d : c.errors) check(!d.message.empty(), "an empty message");
    check(c.source.empty(), "a source with errors");
    return 0;
  }
  check(c.checked == end, "the checked span");
  const Assembly a = nimtor::assembleText(c.source);
  check(a.errorCount == 0 && a.warningCount == 0, "the source assembles with errors or warnings");
  check(a.locationCounter <= kMemoryWords && a.locationCounter == c.words, "the words");
  std::vector<std::int64_t> starts;
  for (std::size_t k = 0; k < std::min<std::size_t>(a.program.segments.size(), sim::kMaxEngines); ++k)
    starts.push_back(a.program.segments[k].address);
  sim::Options run;
  run.seconds = static_cast<double>(end) / kSecond;
  Shown shown;
  sim::simulate(a.program.words, starts, run, shown);
  check(!shown.errors, "the program stops with an error");
  std::size_t row = 0;
  for (Tick t = 0; t <= end; ++t) {
    while (row + 1 < shown.rows.size() && shown.rows[row + 1].first <= t) ++row;
    for (std::size_t o = 0; o < kOutputs; ++o) {
      const int level = shown.rows[row].second[o];
      if (light.tracks[o]) {
        check(std::abs(level - levelAt(*light.tracks[o], t)) <= c.tolerance, "an output off its track");
      } else {
        check(level == 0, "an output no block names lights");
      }
    }
  }
  return 0;
}
