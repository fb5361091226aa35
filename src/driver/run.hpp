// One run of the assembler on files: the command line, the console lines, the output
// files beside the source, and the exit status.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>

namespace nimtor {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitSourceFaults = 1,  // errors in the source, or more than 96 words
  kExitFileFaults = 2,    // no argument, or a file could not be opened, created or written
};

// No real program comes near this; an endless source (a device, a pipe) stops here.
inline constexpr std::size_t kLargestSource = std::size_t{1} << 30;

// args[0] is the program name, args[1] the source path; further arguments are ignored.
// Reasons that the console lines leave out go to `errors`.
int runCommandLine(std::span<const char* const> args, std::ostream& console, std::ostream& errors);

}  // namespace nimtor
