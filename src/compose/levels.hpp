// The levels file nimtor-sim writes (`tick,led1,...,aux`, a row for each tick at which a
// level changed, levels holding between rows), read back as a light: every output follows
// its column exactly, until a given tick and then held, or as one period of a loop.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "compose/light.hpp"

namespace nimtor::compose {

inline constexpr std::string_view kLevelsHeader = "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux";

// Whether `text` is a levels file rather than keyframes: its first line starts "tick,".
bool isLevels(std::string_view text);

struct LevelsOptions {
  std::optional<Tick> until;   // the light lasts to here (default: the last row), then holds
  std::optional<Tick> period;  // the rows before this tick are one period of a loop
};

// The light, or the first fault found.
std::variant<Light, std::vector<Diagnostic>> readLevels(std::string_view text,
                                                         const LevelsOptions& options);

}  // namespace nimtor::compose
