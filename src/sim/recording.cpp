/*
 * Stores a run as it is reported and later condenses it for drawing. A lane gains an entry only
 * when its output's level differs from the last one kept, so each entry holds until the next. The
 * queries read these lanes and rely on ticks having arrived in ascending order.
 */
#include "sim/recording.hpp"

#include <algorithm>
#include <limits>

namespace nimtor::sim {

void Recording::outputs(std::int64_t tick, const Levels& levels) {
  for (std::size_t o = 0; o < kOutputCount; ++o)
    if (lanes[o].empty() || lanes[o].back().level != levels[o])
      lanes[o].push_back(LevelChange{tick, levels[o]});
}

void Recording::event(const Event& e) {
  events.push_back(e);
}

void Recording::finished(const RunResult& r) {
  result = r;
}

bool Recording::lit(std::size_t output) const {
  return std::any_of(lanes[output].begin(), lanes[output].end(),
                     [](const LevelChange& c) { return c.level > 0; });
}

std::vector<ColumnLevel> Recording::columns(std::size_t output, std::int64_t span,
                                            std::size_t count) const {
  const std::vector<LevelChange>& lane = lanes[output];
  std::vector<ColumnLevel> levels(count);
  // A span below 1 counts as 1, which keeps the divisor of the mean above zero.
  const double width =
      static_cast<double>(std::max<std::int64_t>(span, 1)) / static_cast<double>(count);
  std::size_t first = 0;  // the change in force at the start of the column
  for (std::size_t c = 0; c < count; ++c) {
    const double from = width * static_cast<double>(c);
    const double to = width * static_cast<double>(c + 1);
    double sum = 0;
    unsigned lowest = 255;
    unsigned highest = 0;
    for (std::size_t i = first; i < lane.size(); ++i) {
      const double start = static_cast<double>(lane[i].tick);
      if (start >= to) break;
      // The last change stays in force without end, so columns beyond it still get its level.
      const double end = i + 1 < lane.size() ? static_cast<double>(lane[i + 1].tick)
                                             : std::numeric_limits<double>::infinity();
      const double overlap = std::min(end, to) - std::max(start, from);
      if (end <= to) first = i + 1;  // no later column needs it
      if (overlap <= 0) continue;
      // With level 0 from tick 0 and 200 from tick 5, a column of width 10 sums to 1000: mean 100,
      // lowest 0, highest 200.
      sum += overlap * lane[i].level;
      lowest = std::min<unsigned>(lowest, lane[i].level);
      highest = std::max<unsigned>(highest, lane[i].level);
    }
    // The starting values 255 and 0 are still in place here, so the column becomes all zeros.
    if (highest < lowest) lowest = highest;  // no change in force: nothing recorded
    levels[c] = ColumnLevel{sum / width, static_cast<std::uint8_t>(lowest),
                            static_cast<std::uint8_t>(highest)};
  }
  return levels;
}

}  // namespace nimtor::sim
