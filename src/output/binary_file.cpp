// Only the first three segments fit; the address keeps its low 8 bits.
#include <algorithm>

#include "output/program_files.hpp"

namespace nimtor {

namespace {

// Writes the low `width` bits, highest first: 5 in 8 bits gives 00000101, and higher bits are
// dropped.
void appendBits(std::string& out, std::uint64_t value, std::size_t width) {
  for (std::size_t bit = width; bit-- > 0;) out += ((value >> bit) & 1) != 0 ? '1' : '0';
  out += '\n';
}

}  // namespace

void writeBinaryFile(std::ostream& out, const Program& program) {
  std::string text;
  const std::size_t segments = std::min(program.segments.size(), kSegmentLines);
  for (std::size_t i = 0; i < segments; ++i)
    appendBits(text, static_cast<std::uint64_t>(program.segments[i].address), kSegmentBits);
  // Pads to three segment lines so that the words start on the fourth line whatever the program
  // holds: one segment leaves two filler lines.
  for (std::size_t i = segments; i < kSegmentLines; ++i)
    appendBits(text, kSegmentFiller, kSegmentBits);
  for (const std::uint16_t word : program.words) appendBits(text, word, kWordBits);
  out << text;
}

}  // namespace nimtor
