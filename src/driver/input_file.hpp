// Reading a whole input into memory, refusing one beyond a size limit before it can take
// the machine's memory (a pipe or a device may never end).
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace nimtor {

enum class ReadFault { None, CannotOpen, TooLarge };

struct InputFile {
  std::string bytes;
  ReadFault fault = ReadFault::None;
};

// A directory, or a file that cannot be opened or read to its end, is CannotOpen; one
// holding more than `limit` bytes is TooLarge, read no further than the limit.
InputFile readInputFile(const std::filesystem::path& path, std::size_t limit);

// The same for a stream already open, such as standard input.
InputFile readInputStream(std::istream& in, std::size_t limit);

}  // namespace nimtor
