// Reading a whole input into memory, refusing one beyond a size limit before it can take
// the machine's memory (a pipe or a device may never end).
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <system_error>

namespace nimtor {

enum class ReadFault { None, CannotOpen, TooLarge };

struct InputFile {
  std::string bytes;
  ReadFault fault = ReadFault::None;
  std::error_code error;  // the system's reason for CannotOpen, when it gave one
};

// A directory, or a file that cannot be opened or read to its end, is CannotOpen; one
// holding more than `limit` bytes is TooLarge, read no further than the limit. The
// buffer never grows past limit + 1 bytes, so an endless input costs no more than that.
InputFile readInputFile(const std::filesystem::path& path, std::size_t limit);

// The same for a stream already open, such as standard input.
InputFile readInputStream(std::istream& in, std::size_t limit);

// "cannot read NAME: reason", the reason where the system gave one.
std::string cannotReadText(const std::string& name, const InputFile& file);

}  // namespace nimtor
