// The keyframe file (NAME.light): blocks of outputs that follow a curve of keyframes,
// played once, N times or for ever. Keyframe times are rounded to ticks first, so that a
// period is a whole number of ticks; the level at a tick is then the keyframes' straight
// line there, rounded to the nearest level (a half up).
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "compose/light.hpp"

namespace nimtor::compose {

inline constexpr double kLatestKeyframe = 100000;  // seconds
inline constexpr std::int64_t kMostPlays = 65536;

// The light, or every fault found (one a line, in line order).
std::variant<Light, std::vector<Diagnostic>> readKeyframes(std::string_view text);

}  // namespace nimtor::compose
