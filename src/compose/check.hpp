// The guarantee: a composed source is assembled as nimtor would, run on the simulator, and
// compared with the light at every tick of the checked span. Named outputs must stay
// within the tolerance of their track, the others at 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compose/light.hpp"
#include "isa/isa.hpp"

namespace nimtor::compose {

struct Built {
  ProgramWords words{};
  std::vector<std::int64_t> starts;  // engine 1 first
  std::int64_t size = 0;             // words used
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
};

// The one place a composed source is assembled.
Built build(std::string_view source);

struct Verdict {
  bool fits = false;
  int largest = 0;          // the largest difference from the light, in levels
  std::size_t output = 0;   // where it was first seen
  Tick tick = 0;
  std::string why;          // what failed, when it does not fit
};

Verdict check(const Built& built, const Light& light, int tolerance, Tick end);

}  // namespace nimtor::compose
