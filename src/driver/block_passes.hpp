// The passes over a large source, taken in blocks of whole lines that several threads
// assemble at once. The results are those of the passes over the whole text line by line.
#pragma once

#include <cstddef>
#include <span>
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

// Both passes over `blocks`, the whole text in order. ctx comes out as the line-by-line
// passes leave it.
void runBlockPasses(AssemblerContext& ctx, std::span<const std::string_view> blocks,
                    const PassPlan& plan);

}  // namespace nimtor
