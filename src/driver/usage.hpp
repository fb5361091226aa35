// What the programs say of a command line they cannot take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nimtor {

// "unknown option WRITTEN", and the known option closest to `name` (the option as
// written, or its name before "=VALUE") when one is near enough to be the one meant.
std::string unknownOption(std::string_view written, std::string_view name,
                          const std::vector<std::string_view>& known);

}  // namespace nimtor
