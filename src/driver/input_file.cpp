// Whole-file reading with a size limit that holds for pipes too.
#include "driver/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>

#include "driver/paths.hpp"
#include "runtime/large_pages.hpp"

namespace nimtor {

namespace {

void readRest(std::istream& in, std::size_t limit, InputFile& file) {
  char chunk[1 << 16];
  // One byte past the limit tells a too-long input from one that just fits. The buffer
  // grows by hand: left to itself a string doubles, and at the limit that is twice the
  // memory the bound is there to protect. A string also rounds a request below twice its
  // capacity up to that, so the last step goes straight to the bound from half of it.
  const std::size_t most = limit + 1;
  std::string& bytes = file.bytes;
  errno = 0;
  while (in && bytes.size() < most) {
    if (bytes.size() == bytes.capacity()) {
      // A file whose size was known ends here; looking costs no memory.
      if (in.peek() == std::istream::traits_type::eof()) break;
      std::size_t next = std::max(bytes.capacity() * 2, sizeof chunk);
      if (next > most / 2) next = most;
      bytes.reserve(next);
    }
    const std::size_t room =
        std::min(sizeof chunk, std::min(bytes.capacity(), most) - bytes.size());
    in.read(chunk, static_cast<std::streamsize>(room));
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > limit) {
    file.fault = ReadFault::TooLarge;
    std::string().swap(bytes);
  } else if (in.bad()) {
    file.fault = ReadFault::CannotOpen;
    file.error = lastSystemError();
  }
}

}  // namespace

InputFile readInputFile(const std::filesystem::path& path, std::size_t limit) try {
  namespace fs = std::filesystem;
  InputFile file;
  std::error_code ec;
  std::ifstream in;
  if (fs::is_directory(path, ec)) {
    file.fault = ReadFault::CannotOpen;
    file.error = std::make_error_code(std::errc::is_a_directory);
    return file;
  }
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in.is_open()) {
    file.fault = ReadFault::CannotOpen;
    file.error = lastSystemError();
    return file;
  }
  // A regular file's size is known; a pipe's is found by reading until it ends.
  if (const std::uintmax_t size = fs::file_size(path, ec); !ec) {
    if (size > limit) {
      file.fault = ReadFault::TooLarge;
      return file;
    }
    file.bytes.reserve(static_cast<std::size_t>(size));
    // The label table reads a large source's names in no order.
    adviseLargePages(file.bytes.data(), file.bytes.capacity());
  }
  readRest(in, limit, file);
  return file;
} catch (const std::bad_alloc&) {
  return InputFile{{}, ReadFault::CannotOpen, std::make_error_code(std::errc::not_enough_memory)};
}

InputFile readInputStream(std::istream& in, std::size_t limit) try {
  InputFile file;
  readRest(in, limit, file);
  return file;
} catch (const std::bad_alloc&) {
  return InputFile{{}, ReadFault::CannotOpen, std::make_error_code(std::errc::not_enough_memory)};
}

std::string cannotReadText(const std::string& name, const InputFile& file) {
  return "cannot read " + name + (file.error ? ": " + file.error.message() : "");
}

}  // namespace nimtor
