// The passes over a source taken in blocks of whole lines, which several threads assemble
// at once. The results are those of the passes over the whole text line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "codegen/context.hpp"

namespace nimtor {

// How the passes take a source: in blocks of about `blockBytes` (a source that makes one
// block is assembled line by line on the calling thread) on `threads` threads (0: as many
// as the machine runs at once).
struct PassPlan {
  std::size_t blockBytes = std::size_t{1} << 18;
  unsigned threads = 0;
};

// Cuts `text` after the first LF at or past every `blockBytes` bytes; the last block ends
// with the text. Every block holds whole lines.
std::vector<std::string_view> splitIntoBlocks(std::string_view text, std::size_t blockBytes);

// The state the lines before a block leave for the block's emitting pass.
struct BlockStart {
  std::int64_t locationCounter = 0;
  std::int64_t segmentBase = 0;
  std::int64_t lineNumber = 1;
};

// A source between its passes: its text in blocks, and where each block starts.
struct SizedSource {
  std::vector<std::string_view> blocks;
  std::vector<BlockStart> starts;
  bool parallel() const { return blocks.size() > 1; }
};

// The sizing pass over `source` (up to a Ctrl-Z); ctx gets the labels.
SizedSource runSizingPass(AssemblerContext& ctx, std::string_view source, const PassPlan& plan);

// The emitting pass over a sized source; ctx comes out as the line-by-line pass leaves it.
void runEmittingPass(AssemblerContext& ctx, const SizedSource& source, const PassPlan& plan);

}  // namespace nimtor
