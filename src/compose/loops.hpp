// Repeats become loops: runs of the same tokens over and over are replaced by a loop of
// one copy while that saves words, the most saving first, and the bodies of new loops are
// searched in turn, so loops nest where that is shorter.
#pragma once

#include <vector>

#include "compose/tokens.hpp"

namespace nimtor::compose {

// `held`: nothing follows the tokens but a hold for ever (the program ends there), so
// holds at the very end can go, and a loop's last round may end early where only holds of
// the body are left out.
std::vector<Token> compress(std::vector<Token> tokens, bool held);

}  // namespace nimtor::compose
