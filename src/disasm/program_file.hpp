// The program files nimtor writes, read back: the object file (twelve rows of sixteen
// hexadecimal bytes, then "@ address name" per segment in table order) and the binary
// file (three 8-bit segment lines, then 96 words of 16 bits). The first line tells them
// apart. Only what nimtor could have written is accepted, so the words and segments of
// every file read here can be reproduced exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "output/program_format.hpp"

namespace nimtor {

enum class FileFormat : std::uint8_t { Object, Binary };

struct ProgramFile : Program {
  FileFormat format = FileFormat::Object;
};

// Why some bytes are no program file; `line` is 1-based, 0 for the file as a whole.
struct FileFault {
  std::size_t line = 0;
  std::string message;
};

// The names a binary file's segment lines get, sorting in line order.
inline constexpr std::string_view kBinarySegmentNames[] = {"seg1", "seg2", "seg3"};

// Line ends may be LF or CR LF, the last line end may be missing, and blank lines at
// the end are passed over.
std::variant<ProgramFile, FileFault> readProgramFile(std::string_view bytes);

}  // namespace nimtor
