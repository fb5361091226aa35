// Code emission: storing words in the program image, advancing the location counter,
// and the listing cell each statement writes before its word is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "codegen/context.hpp"

namespace nimtor {

// An encoder gets the token after the mnemonic, if any, and pulls further operands
// from ctx.tokens itself.
using Encoder = void (*)(AssemblerContext& ctx, const std::optional<std::string_view>& first);

// Stores bits 15-0 of `word` at the counter when the address lies inside program
// memory, and advances the counter in every case.
void emitWord(AssemblerContext& ctx, std::int64_t word);

// A statement in error that stores no word still takes its address, so the emitting
// pass keeps the counter the sizing pass gave every later label.
void skipWord(AssemblerContext& ctx);

// The whole encoder of an instruction without operands; operand tokens are ignored.
void emitFixed(AssemblerContext& ctx, std::uint16_t word);

// Address (at least 2 hex digits), a space, the word (at least 4), four spaces.
void writeInstructionCell(AssemblerContext& ctx, std::int64_t word);
void writeAddressField(AssemblerContext& ctx);

// The sizing pass of an instruction: count one word and stop. Returns true there.
inline bool countOnly(AssemblerContext& ctx) {
  if (ctx.emitting()) return false;
  ++ctx.locationCounter;
  return true;
}

}  // namespace nimtor
