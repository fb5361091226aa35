// Object file: each word as its high byte, then its low byte, sixteen bytes a row.
#include "output/program_files.hpp"
#include "runtime/text.hpp"

namespace nimtor {

void writeObjectFile(std::ostream& out, const Program& program) {
  std::string text;
  for (std::size_t row = 0; row < kObjectRows; ++row) {
    for (std::size_t column = 0; column < kObjectRowBytes; ++column) {
      const std::size_t byte = row * kObjectRowBytes + column;
      const unsigned word = program.words[byte / 2];
      appendHex(text, byte % 2 == 0 ? word >> 8 : word & 0xFF, 2);
      text += ' ';
    }
    text += "\r\n";
  }
  for (const Segment& segment : program.segments) {
    text += kSegmentLinePrefix;
    appendHex(text, segment.address, 2);
    (text += ' ') += segment.name;
    text += "\r\n";
  }
  out << text;
}

}  // namespace nimtor
