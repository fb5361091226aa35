// Whole-file reading with a size limit that holds for pipes too.
#include "driver/input_file.hpp"

#include <fstream>
#include <new>

namespace nimtor {

namespace {

void readRest(std::istream& in, std::size_t limit, InputFile& file) {
  char chunk[1 << 16];
  while (in && file.bytes.size() <= limit) {
    in.read(chunk, sizeof chunk);
    file.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (file.bytes.size() > limit) {
    file.fault = ReadFault::TooLarge;
    file.bytes = {};
  } else if (in.bad()) {
    file.fault = ReadFault::CannotOpen;
  }
}

}  // namespace

InputFile readInputFile(const std::filesystem::path& path, std::size_t limit) try {
  namespace fs = std::filesystem;
  InputFile file;
  std::error_code ec;
  std::ifstream in;
  if (!fs::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    file.fault = ReadFault::CannotOpen;
    return file;
  }
  // A regular file's size is known; a pipe's is found by reading until it ends.
  if (const std::uintmax_t size = fs::file_size(path, ec); !ec) {
    if (size > limit) {
      file.fault = ReadFault::TooLarge;
      return file;
    }
    file.bytes.reserve(static_cast<std::size_t>(size));
  }
  readRest(in, limit, file);
  return file;
} catch (const std::bad_alloc&) {
  return InputFile{{}, ReadFault::CannotOpen};
}

InputFile readInputStream(std::istream& in, std::size_t limit) try {
  InputFile file;
  readRest(in, limit, file);
  return file;
} catch (const std::bad_alloc&) {
  return InputFile{{}, ReadFault::CannotOpen};
}

}  // namespace nimtor
