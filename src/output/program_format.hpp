// The program files, described once for the writers here and the reader of nimtor-dis.
// Object file (.hex, CR LF): twelve rows of sixteen bytes "HH " (words high byte first),
// then "@ address name" per segment in table order. Binary file (.bin, LF): three segment
// lines of 8 binary digits, then the 96 words in 16 binary digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isa/isa.hpp"

namespace nimtor {

struct Segment {
  std::string name;
  std::int64_t address = 0;
};

// What the program files hold: the image and the segments in table order (sorted by
// name without regard to case); engine k starts at the k-th segment.
struct Program {
  ProgramWords words{};
  std::vector<Segment> segments;
};

inline constexpr std::size_t kObjectRowBytes = 16;
inline constexpr std::size_t kObjectRows = 2 * kMemoryWords / kObjectRowBytes;
inline constexpr std::string_view kSegmentLinePrefix = "@ ";

inline constexpr std::size_t kSegmentLines = 3;
inline constexpr std::size_t kBinaryLines = kSegmentLines + kMemoryWords;
inline constexpr std::size_t kSegmentBits = 8;
inline constexpr std::size_t kWordBits = 16;
// The line for a segment the table does not have (95). Trailing filler lines are read
// as no segment; one before a real segment line is a segment at 95.
inline constexpr unsigned kSegmentFiller = 0b01011111;

}  // namespace nimtor
