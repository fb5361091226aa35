// One engine's share of a light (a lane: groups of outputs whose tracks share a time frame)
// drawn as holds, ramps and jumps. Within the tolerance each tick's level may lie in a
// band; the fit cuts a play into runs where the target only climbs or only falls, ends
// each run exactly on its target, and draws each run with the cheapest steps that stay in
// the band: one ramp, two ramps of neighbouring step times, a short pattern of them
// looped, or ramp after ramp as far as each reaches.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "compose/light.hpp"
#include "compose/tokens.hpp"

namespace nimtor::compose {

// Outputs that show the same track.
struct Group {
  Outputs outputs = 0;
  Track track;
  std::vector<Tick> anchors;  // ticks within a play the fit keeps exact
};

struct Lane {
  std::vector<Group> groups;  // every track with this period and plays
  Tick period = 0;
  std::int64_t plays = 1;
};

// The groups brought to one frame (finite tracks played out into one play, tracks for
// ever repeated to a common period); nothing when they cannot share one.
std::optional<Lane> laneOf(const std::vector<Group>& groups);

// The first tick at which two groups' outputs cannot share an engine (both lit, at levels
// further apart than twice the tolerance, or aux lit beside another output); none when
// they can at every tick. `end` bounds the search.
std::optional<Tick> conflict(const Group& a, const Group& b, int tolerance, Tick end);

struct Fitted {
  std::vector<Token> play;  // one play, from tick 0 to the period, with its mapping changes
  int first = 0;            // the level at tick 0
  int last = 0;             // at the period
  Outputs mapping = 0;      // at tick 0
  Outputs lastMapping = 0;  // after the play
};

// Runs already fitted, by their shape (length, levels, band from the start on); one cache
// serves the lanes of one light and tolerance.
using FitCache = std::map<std::vector<std::int64_t>, std::vector<Token>>;

// `exact`: follow the target itself rather than the band (a fallback that always fits).
Fitted fitLane(const Lane& lane, int tolerance, bool exact, FitCache& cache);

}  // namespace nimtor::compose
