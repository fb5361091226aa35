// From a light (keyframes, or the levels nimtor-sim writes) to the shortest program this
// library finds that draws it: fewest words first, then fewest engines. Outputs showing
// the same track share an engine; so do outputs that, at every tick, are dark or show one
// common level, the engine mapping them in turn. Every way of sharing the (at most three)
// engines is built and the shortest kept; the result is assembled and run on the
// simulator, and a program that misses the light anywhere in the checked span is never
// returned.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/levels.hpp"
#include "compose/light.hpp"

namespace nimtor::compose {

struct ComposeOptions {
  std::optional<int> tolerance;     // levels; 2 for keyframes, 0 for levels by default
  LevelsOptions levels;
  std::vector<std::string> header;  // comment lines at the top of the source
};

struct EngineReport {
  Outputs outputs = 0;
  std::int64_t words = 0;
};

struct Composition {
  std::vector<Diagnostic> errors;  // why nothing was composed; empty when it was
  std::string source;
  bool keyframes = true;
  int tolerance = 0;
  std::int64_t words = 0;
  std::vector<EngineReport> engines;  // engine 1 first
  int largest = 0;                    // the largest difference from the light found
  std::size_t output = 0;             // where it was first seen
  Tick at = 0;
  Tick checked = 0;  // the last tick compared (from 0)
  std::vector<Steep> steep;
};

inline constexpr int kLargestTolerance = 255;

Composition compose(std::string_view text, const ComposeOptions& options);

}  // namespace nimtor::compose
