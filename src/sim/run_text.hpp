// Texts the pictures of a run share: times in seconds, round-numbered time axes, the
// outputs' names, and how an engine or the run ended, in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::sim {

// The time of `tick` in seconds with `decimals` decimals (at most 9), a half up.
std::string secondsText(std::int64_t tick, int decimals);
// `units` × 10^-decimals (units not negative), without trailing zeros after the point.
std::string decimalText(std::int64_t units, int decimals);

// "LED 1" to "LED 9", "aux".
std::string laneName(std::size_t output);
// The colour of each output in every picture of a run (LED 1 first), as SVG and CSS write it.
inline constexpr const char* kOutputColours[kOutputCount] = {
    "#d62728", "#2ca02c", "#1f77b4", "#ff7f0e", "#9467bd",
    "#8c564b", "#e377c2", "#7f7f7f", "#17becf", "#bcbd22"};

struct AxisMark {
  double seconds = 0;
  std::string label;  // "0", "0.5", "12"
};
// Round times from 0 up to `span` seconds, 1, 2 or 5 times a power of ten apart: the
// smallest such step that gives at most `most` marks.
std::vector<AxisMark> axisMarks(double span, int most);

// "stopped by end at 14", "waiting for triggers at 05", ...
std::string endingText(const EngineEnding& ending);
// "time ran out at 10.0000 s", ...
std::string runEndText(const RunResult& result);

}  // namespace nimtor::sim
