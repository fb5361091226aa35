// Object file: the image as hex bytes, high byte of each word first, then the segments
// in the table's (sorted) order.
#include "output/program_files.hpp"

namespace nimtor {

void writeObjectFile(const AssemblerContext& ctx, std::ostream& out) {
  OutputBuffer buffer;
  buffer.attach(&out);
  constexpr std::size_t kRowBytes = 16;
  for (std::size_t row = 0; row < ctx.image.bytes.size() / kRowBytes; ++row) {
    for (std::size_t column = 0; column < kRowBytes; ++column) {
      buffer.hex(ctx.image.bytes[row * kRowBytes + column], 2);
      buffer.put(' ');
    }
    buffer.crlf();
  }
  for (std::size_t i = 0; i < ctx.segments.count(); ++i) {
    buffer.put("@ ");
    buffer.hex(ctx.segments.objects(i), 2);
    buffer.put(' ');
    buffer.put(ctx.segments.strings(i));
    buffer.crlf();
  }
  buffer.flush();
}

}  // namespace nimtor
