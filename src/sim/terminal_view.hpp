// The run as a person reads it at a glance: one lane per output that ever lit, its
// brightness drawn across the run in characters, a time axis in seconds, then the events
// with their times and how each engine ended. A column shows its mean brightness; any
// light at all shows at least the dimmest character.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

#include "sim/recording.hpp"

namespace nimtor::sim {

struct ViewOptions {
  std::string_view title;      // the first line when not empty, e.g. the program's name
  std::size_t columns = 72;    // of brightness
  bool unicode = false;        // block characters instead of ASCII
  std::size_t maxEvents = 20;  // the rest are counted, not listed
};

void writeTerminalView(std::ostream& out, const Recording& recording, const ViewOptions& options);

}  // namespace nimtor::sim
