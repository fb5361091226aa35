// The light a program must draw: for each output a track of levels over ticks of 1/2048 s,
// read from keyframes or from the levels file nimtor-sim writes. A track is one play
// repeated; at the tick where a play ends the next one's first level already shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::compose {

using Tick = std::int64_t;
inline constexpr std::size_t kOutputs = sim::kOutputCount;
inline constexpr std::size_t kAux = sim::kAuxOutput;
using Outputs = std::uint16_t;  // bit n: output n (LED n+1, bit 9 aux)

// A light may last as long as the simulator can check it.
inline constexpr Tick kLongestLight = static_cast<Tick>(sim::kMaxSeconds) * sim::kTicksPerSecond;
inline constexpr Tick kSecond = sim::kTicksPerSecond;

// From `tick` on, `level`.
struct Change {
  Tick tick = 0;
  int level = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

struct Track {
  std::vector<Change> play;  // the first at tick 0, all before `period`; empty for period 0
  Tick period = 0;
  std::int64_t plays = 1;  // 0: for ever
  int end = 0;             // the level a play reaches at `period`, held after the last play
  friend bool operator==(const Track&, const Track&) = default;
};

int levelAt(const Track& track, Tick tick);
// The level within one play at `tick` (0 to period; `end` at period).
int playLevel(const Track& track, Tick tick);
bool forever(const Track& track);
// The tick the last play ends (a finite track), after which `end` holds.
Tick finish(const Track& track);

// Walks a track's level changes in time order from tick 0 to `limit`.
class TrackCursor {
 public:
  TrackCursor(const Track& track, Tick limit);
  Tick next() const { return next_; }  // the tick of the next change; beyond `limit` when none
  int level() const { return level_; }  // the level in force before next()
  void advance();

 private:
  void find();

  const Track& track_;
  Tick limit_;
  Tick base_ = 0;          // the current play's first tick
  std::size_t index_ = 1;  // of the next change in the play
  Tick next_ = 0;
  int nextLevel_ = 0;
  int level_ = 0;
};

// A stretch where a keyframe line climbs or falls faster than a ramp can (one level a tick).
struct Steep {
  Outputs outputs = 0;
  Tick from = 0;
  Tick to = 0;
  int levels = 0;
  std::int64_t line = 0;  // of the keyframe that ends it
};

struct Light {
  std::array<std::optional<Track>, kOutputs> tracks;  // empty: no block names the output
  std::array<std::vector<Tick>, kOutputs> anchors;    // keyframe ticks within a play
  std::array<std::int64_t, kOutputs> lines{};         // the block's leds line
  std::vector<Steep> steep;
  std::vector<Tick> rowTicks;  // a levels file's rows and their lines, for messages
  std::vector<std::int64_t> rowLines;
  bool keyframes = true;
};

// The last tick the check compares: three plays and at least 10 s of a light that repeats
// for ever, the end and one second more otherwise.
Tick checkedEnd(const Light& light);

// A fault of the input, at a 1-based line and column (line 0: the input as a whole).
struct Diagnostic {
  std::int64_t line = 0;
  std::size_t column = 0;
  std::string message;
};

// Seconds as messages and comments show them: at least two decimals, at most four.
std::string secondsText(Tick tick);
// "LED 3", "LEDs 1, 2 and 5", "aux".
std::string outputsText(Outputs outputs);

}  // namespace nimtor::compose
