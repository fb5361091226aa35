// Code emission: the listing cell of a statement and its word, stored at the location
// counter. The cell is written before the counter moves, so it shows the statement's
// own address.
#pragma once

#include <cstdint>

#include "codegen/context.hpp"

namespace nimtor {

// The sizing pass of a one-word statement: count its word. True there, so an encoder
// starts with `if (countOnly(ctx)) return;`.
bool countOnly(AssemblerContext& ctx);

// The instruction cell (address, a space, the word in at least four hex digits, four
// spaces), then bits 15-0 of `word` stored when the address lies inside program memory.
// The counter advances in every case.
void emitStatement(AssemblerContext& ctx, std::int64_t word);

// The cell of a statement in error that stores no word. It still takes its address, so
// the emitting pass keeps the counter the sizing pass gave every later label.
void emitWithoutWord(AssemblerContext& ctx, std::int64_t word);

// The address in at least two hex digits: the start of every cell that names one. The
// line's facts take it too.
void writeAddress(AssemblerContext& ctx);

}  // namespace nimtor
