// The program as a C header for the firmware that loads it: the 96 words and the start
// address of each engine, as the binary file gives them.
#pragma once

#include <ostream>
#include <string_view>

#include "output/program_format.hpp"

namespace nimtor {

// `name` (the output's base name) gives the identifiers; `origin` is named in a comment.
void writeCHeader(std::ostream& out, const Program& program, std::string_view name,
                  std::string_view origin);

}  // namespace nimtor
