// The run as a picture: one lane per output that ever lit, its brightness over time as a
// step line over a shaded area, a time axis in seconds, the events as marked vertical
// lines, and how each engine ended. Laid out for a width of about 1200 pixels.
#pragma once

#include <ostream>
#include <string_view>

#include "sim/recording.hpp"

namespace nimtor::sim {

struct SvgOptions {
  std::string_view title;  // e.g. the program's name; "LED engines" when empty
  int width = 1200;
};

void writeSvg(std::ostream& out, const Recording& recording, const SvgOptions& options);

}  // namespace nimtor::sim
