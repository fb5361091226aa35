// Binary file: bits as '0'/'1' characters, LF line ends, always 99 lines. Only the
// first three segments (in sorted order) fit; a missing one reads 01011111 (95).
#include <algorithm>

#include "output/program_files.hpp"

namespace nimtor {

namespace {

void putBits(OutputBuffer& out, std::uint64_t value, int width) {
  char text[16];
  for (int bit = 0; bit < width; ++bit)
    text[bit] = ((value >> (width - 1 - bit)) & 1) != 0 ? '1' : '0';
  out.put(std::string_view(text, static_cast<std::size_t>(width)));
  out.put('\n');
}

}  // namespace

void writeBinaryFile(const AssemblerContext& ctx, std::ostream& out) {
  OutputBuffer buffer;
  buffer.attach(&out);
  constexpr std::size_t kSegmentLines = 3;
  const std::size_t segments = std::min(ctx.segments.count(), kSegmentLines);
  for (std::size_t i = 0; i < segments; ++i)
    putBits(buffer, static_cast<std::uint64_t>(ctx.segments.objects(i)), 8);
  for (std::size_t i = segments; i < kSegmentLines; ++i) buffer.put("01011111\n");
  for (std::size_t word = 0; word < static_cast<std::size_t>(kMemoryWords); ++word)
    putBits(buffer, ctx.image.word(word), 16);
  buffer.flush();
}

}  // namespace nimtor
