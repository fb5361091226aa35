// A time given on a command line, as the language writes one.
#pragma once

#include <optional>
#include <string_view>

namespace nimtor {

// Seconds without a sign, from 0 to `most`: no hexadecimal, inf or nan. The unit may
// follow, as in a program ("0.1s"); other text after the number is a mistake.
std::optional<double> parseSecondsOption(std::string_view text, double most);

}  // namespace nimtor
