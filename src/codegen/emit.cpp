// The one place words are stored and the counter advances.
#include "codegen/emit.hpp"

#include "runtime/text.hpp"

namespace nimtor {

bool countOnly(AssemblerContext& ctx) {
  if (ctx.emitting()) return false;
  // Must match the single step in emitWithoutWord, or labels sized in this pass would name the
  // wrong words in the next.
  ++ctx.locationCounter;
  return true;
}

void writeAddress(AssemblerContext& ctx) {
  ctx.facts.address = ctx.locationCounter;
  ctx.facts.listed = true;
  appendHex(ctx.cell, ctx.locationCounter, 2);
}

void emitWithoutWord(AssemblerContext& ctx, std::int64_t word) {
  writeAddress(ctx);
  ctx.cell += ' ';
  appendHex(ctx.cell, word, 4);
  ctx.cell += "    ";
  ctx.facts.shownWord = word;
  ctx.facts.words = 1;
  ++ctx.locationCounter;
}

void emitStatement(AssemblerContext& ctx, std::int64_t word) {
  // Taken first, because emitWithoutWord moves the counter on.
  const std::int64_t address = ctx.locationCounter;
  emitWithoutWord(ctx, word);
  if (address >= 0 && address < kMemoryWords) {
    // set_pwm can hand over a negative word: -1 is stored as FFFF, while shownWord keeps -1.
    ctx.image[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(word & 0xFFFF);
    ctx.facts.stored = true;
  }
}

}  // namespace nimtor
