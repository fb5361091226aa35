// Composing. Outputs are grouped by track; two groups conflict where both are lit at
// levels no one PWM value can show (or aux beside another output: no map row holds aux).
// The engines needed are the colours the conflicts need; each set of groups without a
// conflict is built as one engine, and the cheapest split into at most three is kept.
#include "compose/composer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "compose/check.hpp"
#include "compose/engine.hpp"
#include "compose/fit.hpp"
#include "compose/keyframes.hpp"
#include "compose/source.hpp"

namespace nimtor::compose {

namespace {

constexpr std::size_t kEngines = sim::kMaxEngines;
// More sets of groups that could share an engine than this are thinned out.
constexpr std::size_t kMostSets = 64;

bool dark(const Track& track, int tolerance) {
  if (track.end > tolerance) return false;
  return std::all_of(track.play.begin(), track.play.end(),
                     [&](const Change& c) { return c.level <= tolerance; });
}

std::vector<Group> groupsOf(const Light& light, int tolerance, std::vector<std::int64_t>& lines) {
  std::vector<Group> groups;
  for (std::size_t o = 0; o < kOutputs; ++o) {
    const std::optional<Track>& track = light.tracks[o];
    if (!track || dark(*track, tolerance)) continue;
    const Outputs bit = static_cast<Outputs>(1u << o);
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
      return o != kAux && (x.outputs >> kAux & 1) == 0 && x.track == *track;
    });
    if (g == groups.end()) {
      groups.push_back({bit, *track, {}});
      lines.push_back(light.lines[o]);
      g = std::prev(groups.end());
    } else {
      g->outputs |= bit;
    }
    for (Tick a : light.anchors[o]) g->anchors.push_back(a);
    std::sort(g->anchors.begin(), g->anchors.end());
    g->anchors.erase(std::unique(g->anchors.begin(), g->anchors.end()), g->anchors.end());
  }
  return groups;
}

// Whether the groups can be coloured with `colours` so that no conflict shares one.
bool colourable(const std::vector<std::vector<bool>>& edge, std::vector<int>& colour, std::size_t at, int colours) {
  if (at == colour.size()) return true;
  for (int c = 0; c < colours; ++c) {
    bool free = true;
    for (std::size_t j = 0; j < at; ++j) free = free && !(edge[at][j] && colour[j] == c);
    if (!free) continue;
    colour[at] = c;
    if (colourable(edge, colour, at + 1, colours)) return true;
  }
  return false;
}

// The fewest engines the conflicts need, and which group goes to which.
int enginesNeeded(const std::vector<std::vector<bool>>& edge, std::vector<int>& colour) {
  colour.assign(edge.size(), 0);
  int k = 1;
  while (!colourable(edge, colour, 0, k)) ++k;
  return k;
}
int enginesNeeded(const std::vector<std::vector<bool>>& edge) {
  std::vector<int> colour;
  return enginesNeeded(edge, colour);
}

struct Conflict {
  Tick tick;
  std::size_t a, b;
};

// The line that shows a time: a group's leds line, or the levels row in force.
std::int64_t lineAt(const Light& light, Tick tick, std::int64_t blockLine) {
  if (light.keyframes) return blockLine;
  const auto after = std::upper_bound(light.rowTicks.begin(), light.rowTicks.end(), tick);
  if (after == light.rowTicks.begin()) return 0;
  return light.rowLines[static_cast<std::size_t>(after - light.rowTicks.begin()) - 1];
}

std::string tooManyEngines(const Light& light, const std::vector<Group>& groups, const std::vector<Conflict>& conflicts,
                           int needed, std::int64_t& line) {
  std::vector<std::vector<bool>> edge(groups.size(), std::vector<bool>(groups.size(), false));
  for (const Conflict& c : conflicts) {
    edge[c.a][c.b] = edge[c.b][c.a] = true;
    if (enginesNeeded(edge) <= static_cast<int>(kEngines)) continue;
    const auto levelOf = [&](std::size_t g) { return levelAt(groups[g].track, c.tick); };
    line = lineAt(light, c.tick, 0);
    return "the light needs " + std::to_string(needed) + " engines, more than the three there are: from " +
           secondsText(c.tick) + " s " + outputsText(groups[c.a].outputs) + " (at " + std::to_string(levelOf(c.a)) +
           ") and " + outputsText(groups[c.b].outputs) + " (at " + std::to_string(levelOf(c.b)) +
           ") cannot share one";
  }
  return "the light needs " + std::to_string(needed) + " engines, more than the three there are";
}

struct Plan {
  std::int64_t words = kTooMany;
  int engines = 0;
  std::vector<unsigned> classes;  // group masks
};

std::vector<Engine> enginesOf(const std::vector<Group>& groups, const std::vector<unsigned>& classes, int tolerance,
                              bool exact, const std::map<unsigned, Engine>& built, FitCache& cache) {
  std::vector<Engine> engines;
  for (unsigned mask : classes) {
    if (!exact) {
      engines.push_back(built.at(mask));
      continue;
    }
    std::vector<Group> members;
    for (std::size_t g = 0; g < groups.size(); ++g)
      if ((mask >> g & 1) != 0) members.push_back(groups[g]);
    engines.push_back(engineOf(*laneOf(members), tolerance, true, cache));
  }
  std::sort(engines.begin(), engines.end(), [](const Engine& x, const Engine& y) {
    return (x.outputs & -x.outputs) < (y.outputs & -y.outputs);
  });
  return engines;
}

std::string hint(const Composition& c) {
  std::string text = c.keyframes ? "a larger --tolerance (now " + std::to_string(c.tolerance) +
                                       "), fewer keyframes or fewer blocks make it shorter"
                                 : "a larger --tolerance (now " + std::to_string(c.tolerance) +
                                       ") or a shorter --until make it shorter";
  if (!c.steep.empty()) {
    const Steep& s = c.steep.front();
    text += "; " + outputsText(s.outputs) + " change faster than a ramp can from " + secondsText(s.from) + " to " +
            secondsText(s.to) + " s (line " + std::to_string(s.line) + "), drawn with a set_pwm for about every tick";
    if (c.steep.size() > 1) text += ", and " + std::to_string(c.steep.size() - 1) + " more such stretches";
  }
  return text;
}

}  // namespace

Composition compose(std::string_view text, const ComposeOptions& options) {
  Composition out;
  out.keyframes = !isLevels(text);
  out.tolerance = std::clamp(options.tolerance.value_or(out.keyframes ? 2 : 0), 0, kLargestTolerance);
  std::variant<Light, std::vector<Diagnostic>> parsed =
      out.keyframes ? readKeyframes(text) : readLevels(text, options.levels);
  if (auto* faults = std::get_if<std::vector<Diagnostic>>(&parsed)) {
    out.errors = std::move(*faults);
    return out;
  }
  const Light& light = std::get<Light>(parsed);
  out.steep = light.steep;
  out.checked = checkedEnd(light);

  std::vector<std::int64_t> lines;
  const std::vector<Group> groups = groupsOf(light, out.tolerance, lines);
  const std::size_t n = groups.size();
  std::vector<Conflict> conflicts;
  std::vector<std::vector<bool>> edge(n, std::vector<bool>(n, false));
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      std::optional<Tick> at = laneOf({groups[a], groups[b]}) ? conflict(groups[a], groups[b], out.tolerance, out.checked)
                                                               : std::optional<Tick>(0);
      if (!at) continue;
      conflicts.push_back({*at, a, b});
      edge[a][b] = edge[b][a] = true;
    }
  }
  std::vector<int> colour;
  if (const int needed = enginesNeeded(edge, colour); needed > static_cast<int>(kEngines)) {
    std::sort(conflicts.begin(), conflicts.end(), [](const Conflict& x, const Conflict& y) { return x.tick < y.tick; });
    std::int64_t line = 0;
    std::string message = tooManyEngines(light, groups, conflicts, needed, line);
    if (light.keyframes && line == 0) line = lines.empty() ? 0 : lines.back();
    out.errors.push_back({line, line == 0 ? 0u : 1u, std::move(message)});
    return out;
  }

  // Sets of groups without a conflict, each built as one engine: all of them when they are
  // few; else the pairs, the largest sets, those less one group, and the colouring's sets
  // (so that a split into three is there), as each set costs a fit of its own.
  const unsigned all = (1u << n) - 1;
  std::vector<unsigned> free;
  for (unsigned mask = 1; mask <= all; ++mask) {
    bool none = true;
    for (std::size_t a = 0; a < n && none; ++a)
      for (std::size_t b = a + 1; b < n; ++b) none = none && !((mask >> a & 1) != 0 && (mask >> b & 1) != 0 && edge[a][b]);
    if (none) free.push_back(mask);
  }
  if (free.size() > kMostSets) {
    const auto largest = [&](unsigned mask) {
      return std::none_of(free.begin(), free.end(), [&](unsigned other) { return other != mask && (other & mask) == mask; });
    };
    std::vector<unsigned> kept;
    for (unsigned mask : free)
      if (std::popcount(mask) <= 2 || largest(mask)) kept.push_back(mask);
    for (unsigned mask : std::vector<unsigned>(kept))
      if (std::popcount(mask) > 2)
        for (std::size_t g = 0; g < n; ++g)
          if ((mask >> g & 1) != 0) kept.push_back(mask & ~(1u << g));
    for (int c = 0; c < static_cast<int>(kEngines); ++c) {
      unsigned mask = 0;
      for (std::size_t g = 0; g < n; ++g)
        if (colour[g] == c) mask |= 1u << g;
      if (mask != 0) kept.push_back(mask);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    free = std::move(kept);
  }
  std::map<unsigned, Engine> built;
  FitCache cache;
  for (unsigned mask : free) {
    std::vector<Group> members;
    for (std::size_t a = 0; a < n; ++a)
      if ((mask >> a & 1) != 0) members.push_back(groups[a]);
    if (const std::optional<Lane> lane = laneOf(members)) built[mask] = engineOf(*lane, out.tolerance, false, cache);
  }
  // The cheapest split of all groups into at most three of those sets: best[mask][e] splits
  // the groups of mask into e sets (a cheaper split into more sets can leave too few).
  std::vector<std::array<Plan, kEngines + 1>> best(all + 1);
  best[0][0].words = 0;
  for (unsigned mask = 1; mask <= all; ++mask) {
    const unsigned lowest = mask & (~mask + 1);
    for (unsigned sub = mask; sub != 0; sub = (sub - 1) & mask) {
      if ((sub & lowest) == 0) continue;
      const auto engine = built.find(sub);
      if (engine == built.end()) continue;
      for (std::size_t e = 1; e <= kEngines; ++e) {
        const Plan& rest = best[mask ^ sub][e - 1];
        if (rest.words >= kTooMany) continue;
        const std::int64_t w = rest.words + engine->second.words;
        if (w < best[mask][e].words) {
          best[mask][e] = rest;
          best[mask][e].words = w;
          best[mask][e].engines = static_cast<int>(e);
          best[mask][e].classes.push_back(sub);
        }
      }
    }
  }
  Plan plan;  // fewest words, then fewest engines
  for (std::size_t e = 0; e <= kEngines; ++e)
    if (best[all][e].words < plan.words) plan = best[all][e];
  if (plan.words >= kTooMany) {
    out.errors.push_back({0, 0, "no program found that draws the light"});
    return out;
  }
  if (plan.words > kMemoryWords) {
    out.errors.push_back({0, 0,
                          "no program within the tolerance fits: the shortest found needs " + std::to_string(plan.words) +
                              " words of the 96 there are; " + hint(out)});
    return out;
  }
  std::string why;
  for (const bool exact : {false, true}) {
    std::vector<Engine> engines = enginesOf(groups, plan.classes, out.tolerance, exact, built, cache);
    // A light that never lights needs no engine, but a program without a statement is no
    // program: one engine that drives nothing stops at once.
    if (engines.empty()) {
      Token end;
      end.op = Op::End;
      engines.push_back(Engine{0, {end}, {}, 1});
    }
    std::int64_t words = 0;
    for (const Engine& e : engines) words += e.words;
    if (words > kMemoryWords) continue;
    std::vector<std::string> header = options.header;
    header.push_back(std::to_string(words) + (words == 1 ? " word" : " words") + " of 96, at every tick from 0 to " + secondsText(out.checked) +
                     " s within " + std::to_string(out.tolerance) + (out.tolerance == 1 ? " level" : " levels") +
                     " of the light on the simulator");
    std::string source = writeSource(engines, header);
    const Built program = build(source);
    const Verdict verdict = check(program, light, out.tolerance, out.checked);
    if (!verdict.fits) {
      if (why.empty()) why = verdict.why;
      continue;
    }
    out.source = std::move(source);
    out.words = program.size;
    for (const Engine& e : engines) out.engines.push_back({e.outputs, e.words});
    out.largest = verdict.largest;
    out.output = verdict.output;
    out.at = verdict.tick;
    return out;
  }
  out.errors.push_back({0, 0, "no program found that draws the light within the tolerance: " + why});
  return out;
}

}  // namespace nimtor::compose
