// What the page's light panel asks of the composer: a light read as it is typed (its
// faults with their places, and the levels it asks for over the chart's span), and the
// program composed from it on demand, with the report nimtor-compose gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::api {

struct LightReading {
  // {"errors":[{"line":3,"column":5,"length":3,"message":"..."}],"errorCount":1,
  //  "errorText":"...","outputs":[0,1,2],"cutAt":null}: the first faults (length, the bytes
  //  of the word marked), how many there are, the first as nimtor-compose prints them, and
  //  the outputs the light names.
  std::string json;
  // Row i: the levels the light asks of the ten outputs from ticks[i] on, tick 0 first (0
  // for an output no block names); none when the light has faults.
  std::vector<std::int64_t> ticks;
  std::vector<sim::Levels> levels;
};

// `name` is the light's file name ("heartbeat.light"), as messages show it. The rows run to
// tick `until` and number at most `maxRows`; `cutAt` is the tick of the first row left out.
// Only the first `maxErrors` faults are given: a page shows no more, and a file of another
// kind may have one a line.
LightReading readLight(std::string_view text, std::string_view name, std::int64_t until, std::size_t maxRows,
                       std::size_t maxErrors);

struct ComposedLight {
  std::string source;  // the composed program; empty when nothing fits or the light has faults
  std::string report;  // what `nimtor-compose --json NAME` prints
  std::string text;    // what `nimtor-compose -o - NAME` prints on standard error
  std::string errors;  // the faults as LightReading's "errors" give them
};

// As `nimtor-compose [--tolerance N] -o - NAME` composes: the same source, byte for byte.
ComposedLight composeLight(std::string_view text, std::string_view name, std::optional<int> tolerance);

}  // namespace nimtor::api
