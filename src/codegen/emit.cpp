// The one place words are stored and the counter advances.
#include "codegen/emit.hpp"

#include "runtime/text.hpp"

namespace nimtor {

bool countOnly(AssemblerContext& ctx) {
  if (ctx.emitting()) return false;
  ++ctx.locationCounter;
  return true;
}

void writeAddress(AssemblerContext& ctx) {
  appendHex(ctx.cell, ctx.locationCounter, 2);
}

void emitWithoutWord(AssemblerContext& ctx, std::int64_t word) {
  // Every statement's cell: formatted in place, as it is the most common text written.
  char cell[48];
  std::size_t size = writeHex(cell, ctx.locationCounter, 2);
  cell[size++] = ' ';
  size += writeHex(cell + size, word, 4);
  for (int i = 0; i < 4; ++i) cell[size++] = ' ';
  ctx.cell.append(cell, size);
  ++ctx.locationCounter;
}

void emitStatement(AssemblerContext& ctx, std::int64_t word) {
  const std::int64_t address = ctx.locationCounter;
  emitWithoutWord(ctx, word);
  if (address >= 0 && address < kMemoryWords)
    ctx.image[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(word & 0xFFFF);
}

}  // namespace nimtor
