// Printing a program file as an engine program that assembles back to the same file:
// the segments and the labels at their addresses, one statement per word up to the last
// word that is not zero, and ds to reach labels and segments beyond it.
#pragma once

#include <string>
#include <string_view>

#include "disasm/program_file.hpp"

namespace nimtor {

// `title` heads the program as a comment; characters a source line cannot carry in a
// comment are replaced.
std::string printProgram(const ProgramFile& file, std::string_view title);

}  // namespace nimtor
