// The program image and the location counter: the one place words are stored.
#include "codegen/emit.hpp"

#include <cstring>

namespace nimtor {

void initAssembler(AssemblerContext& ctx) {
  ctx.locationCounter = 0;
  ctx.lineNumber = 1;
  ctx.errorCount = 0;
  ctx.image.bytes.fill(0);
}

void emitWord(AssemblerContext& ctx, std::int64_t word) {
  const std::int64_t address = ctx.locationCounter;
  // An address outside the image stores nothing, yet the counter still advances below, so later
  // addresses keep counting past the end.
  if (address >= 0 && address < kMemoryWords) {
    const auto index = static_cast<std::size_t>(address);
    // High byte first: 0x1234 at address 3 puts 0x12 in bytes[6] and 0x34 in bytes[7].
    ctx.image.bytes[2 * index] = static_cast<std::uint8_t>((word >> 8) & 0xFF);
    ctx.image.bytes[2 * index + 1] = static_cast<std::uint8_t>(word & 0xFF);
  }
  ++ctx.locationCounter;
}

void skipWord(AssemblerContext& ctx) {
  ++ctx.locationCounter;
}

void emitFixed(AssemblerContext& ctx, std::uint16_t word) {
  if (countOnly(ctx)) return;
  // The cell prints the location counter, so it has to be written before emitWord moves the
  // counter on.
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

void writeAddressField(AssemblerContext& ctx) {
  ctx.list.hex(ctx.locationCounter, 2);
}

void writeInstructionCell(AssemblerContext& ctx, std::int64_t word) {
  // The 5 covers the space between the two numbers and the four after them.
  char* cell = ctx.list.reserve(2 * kMaxNumberText + 5);
  if (cell == nullptr) return;
  char* p = cell + writeHex(cell, ctx.locationCounter, 2);
  *p++ = ' ';
  p += writeHex(p, word, 4);
  std::memcpy(p, "    ", 4);
  ctx.list.commit(static_cast<std::size_t>(p + 4 - cell));
}

}  // namespace nimtor
