// The program files nimtor writes, read back: the object file (twelve rows of sixteen
// hexadecimal bytes, then "@ address name" per segment in table order) and the binary
// file (three 8-bit segment lines, then 96 words of 16 bits). The first line tells them
// apart. Only what nimtor could have written is accepted, so every file read here can be
// reproduced exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "isa/isa.hpp"

namespace nimtor {

enum class FileFormat : std::uint8_t { Object, Binary };

struct Segment {
  std::string name;
  std::int64_t address = 0;
};

struct ProgramFile {
  FileFormat format = FileFormat::Object;
  ProgramWords words{};
  std::vector<Segment> segments;  // in table order: sorted by name without regard to case
};

// Why some bytes are no program file; `line` is 1-based, 0 for the file as a whole.
struct FileFault {
  std::size_t line = 0;
  std::string message;
};

// The names a binary file's segment lines get, sorting in line order.
inline constexpr std::string_view kBinarySegmentNames[] = {"seg1", "seg2", "seg3"};

// The binary file writes this line for a segment the table does not have. Trailing
// filler lines are read as no segment; one before a real segment line is a segment at 95.
inline constexpr unsigned kSegmentFiller = 0b01011111;

// Line ends may be LF or CR LF, and the last line end may be missing.
std::variant<ProgramFile, FileFault> readProgramFile(std::string_view bytes);

}  // namespace nimtor
