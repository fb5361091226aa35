// One run of the assembler: the command line, the console lines, the output files, and
// the exit status.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <span>

namespace nimtor {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitSourceFaults = 1,  // errors in the source, or more than 96 words
  kExitFileFaults = 2,    // no source, a bad option, or a file could not be read or written
};

// No real program comes near this; an endless source (a device, a pipe) stops here.
inline constexpr std::size_t kLargestSource = std::size_t{1} << 30;

// args[0] is the program name. `input` is read for the source "-"; the console lines go to
// `console`, warnings, diagnostics and reasons to `errors`.
int runCommandLine(std::span<const char* const> args, std::istream& input, std::ostream& console,
                   std::ostream& errors);

}  // namespace nimtor
