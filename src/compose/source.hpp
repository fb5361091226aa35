// Composed engines written as a source: a segment per engine named so that the names sort
// in engine order, each statement with a comment saying what it draws, the map rows after
// the engine's code. Times are written as the exact decimals of their step times, so the
// assembler reads back the very steps chosen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose/engine.hpp"

namespace nimtor::compose {

// `header` lines go first, each as a comment.
std::string writeSource(const std::vector<Engine>& engines, const std::vector<std::string>& header);

}  // namespace nimtor::compose
