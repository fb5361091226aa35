// Checking a composed program on the simulator. The run's output changes and the light's
// are both step curves, so comparing them where either changes compares every tick.
#include "compose/check.hpp"

#include <algorithm>
#include <cstdlib>

#include "asm/analysis.hpp"
#include "sim/simulator.hpp"

namespace nimtor::compose {

namespace {

class Recorder : public sim::Observer {
 public:
  // One step curve per output: an entry is added only when the level differs from the last one,
  // and the first report is always kept.
  std::array<std::vector<Change>, kOutputs> shown;
  std::vector<sim::Event> errors;

  void outputs(std::int64_t tick, const sim::Levels& levels) override {
    for (std::size_t o = 0; o < kOutputs; ++o)
      if (shown[o].empty() || shown[o].back().level != levels[o]) shown[o].push_back({tick, levels[o]});
  }
  void event(const sim::Event& e) override {
    if (sim::isError(e.kind)) errors.push_back(e);
  }
  bool wantsState() const override { return false; }
};

}  // namespace

// Only the first kMaxEngines segments get a start; later ones still count in the size.
Built build(std::string_view source) {
  const Analysis a = assemble(source, AssemblyOptions{true, false, false});
  Built built;
  built.words = a.program.words;
  built.size = a.used;
  built.errors = a.errors;
  built.warnings = a.warnings;
  for (std::size_t k = 0; k < std::min(a.program.segments.size(), sim::kMaxEngines); ++k)
    built.starts.push_back(a.program.segments[k].address);
  return built;
}

// Each early return leaves fits false with the reason in why, so a caller can trust the other
// fields only after the comparison has run.
Verdict check(const Built& built, const Light& light, int tolerance, Tick end) {
  Verdict v;
  // A single warning is enough to reject the source, not just errors.
  if (built.errors != 0 || built.warnings != 0) {
    v.why = "the composed source assembles with " + std::to_string(built.errors) + " errors and " +
            std::to_string(built.warnings) + " warnings";
    return v;
  }
  // Tested before the run because emitWord stores nothing past the image, so an oversized program
  // would be simulated with words lacking.
  if (built.size > kMemoryWords) {
    v.why = "the composed program needs " + std::to_string(built.size) + " words";
    return v;
  }
  sim::Options options;
  options.seconds = static_cast<double>(end) / kSecond;
  Recorder run;
  sim::simulate(built.words, built.starts, options, run);
  if (!run.errors.empty()) {
    v.why = "engine " + std::to_string(run.errors.front().engine) + " stops with " +
            std::string(sim::eventName(run.errors.front().kind)) + " at " + secondsText(run.errors.front().tick) + " s";
    return v;
  }
  for (std::size_t o = 0; o < kOutputs; ++o) {
    const std::optional<Track>& track = light.tracks[o];
    // An output without a track is compared with this empty one.
    const Track dark{};
    TrackCursor target(track ? *track : dark, end);
    const std::vector<Change>& shown = run.shown[o];
    // i is the first recorded change not yet applied; until one is, the output counts as level 0.
    std::size_t i = 0;
    int level = 0;
    // Named outputs within the tolerance, the others exactly at 0.
    const int allowed = track ? tolerance : 0;
    for (Tick t = 0; t <= end;) {
      while (i < shown.size() && shown[i].tick <= t) level = shown[i++].level;
      while (target.next() <= t) target.advance();
      const int difference = std::abs(level - target.level());
      // The strict comparison keeps the first place the largest difference occurs, across all
      // outputs. Differences within the tolerance count too, so a program that fits still reports
      // its largest.
      if (difference > v.largest) {
        v.largest = difference;
        v.output = o;
        v.tick = t;
      }
      // Only the first excess is described. With tolerance 2 and differences 1, 3 and 5, why tells
      // of the 3 while largest ends at 5.
      if (difference > allowed && v.why.empty()) {
        v.why = outputsText(static_cast<Outputs>(1u << o)) + " shows " + std::to_string(level) + " at tick " +
                std::to_string(t) + " where the light has " + std::to_string(target.level());
      }
      // Both loops above have used up the changes up to t, so the next one lies later and the loop
      // moves on. With changes at 10 in the light and 12 in the run, t goes 0, 10, 12; end + 1
      // stands for a run with no more changes.
      t = std::min(target.next(), i < shown.size() ? shown[i].tick : end + 1);
    }
  }
  v.fits = v.why.empty();
  return v;
}

}  // namespace nimtor::compose
