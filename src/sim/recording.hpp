// What the pictures of a run need, kept while it runs: each output's level changes, the
// events and how the run ended. Memory grows with the number of changes, not with time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::sim {

struct LevelChange {
  std::int64_t tick = 0;
  std::uint8_t level = 0;  // from this tick on
};

// An output's levels over one column of a picture.
struct ColumnLevel {
  double mean = 0;  // weighted by time
  std::uint8_t lowest = 0;
  std::uint8_t highest = 0;
};

class Recording : public Observer {
 public:
  void outputs(std::int64_t tick, const Levels& levels) override;
  void event(const Event& event) override;
  void finished(const RunResult& result) override;
  bool wantsState() const override { return false; }

  // Whether the output ever showed a level above 0.
  bool lit(std::size_t output) const;
  // The output's levels over `columns` equal slices of ticks 0 to `span`.
  std::vector<ColumnLevel> columns(std::size_t output, std::int64_t span,
                                   std::size_t columns) const;

  std::array<std::vector<LevelChange>, kOutputCount> lanes;  // the first change is at tick 0
  std::vector<Event> events;
  RunResult result;
};

}  // namespace nimtor::sim
