// Blocks are assembled apart, each from the state the lines before it leave: the sizing
// pass of a block counts from zero and logs its labels, and the starting counter, segment
// base and line number of every block follow from the blocks before it. The emitting pass
// of a block starts from those and lists into memory. Results are taken in block order,
// so labels and segments keep their first definition and the listing and the console
// lines come out in source order.
#include "driver/block_passes.hpp"

#include <ostream>
#include <sstream>
#include <string>

#include "runtime/ordered_work.hpp"
#include "runtime/string_sink.hpp"
#include "source/line.hpp"

namespace nimtor {

namespace {

struct BlockStart {
  std::int64_t locationCounter = 0;
  std::int64_t segmentBase = 0;
  std::int64_t lineNumber = 1;
};

struct SizedBlock {
  std::vector<LabelDefinition> labels;  // counters relative to the block's start
  std::int64_t words = 0;
  std::int64_t lines = 0;
  std::int64_t lastSegment = -1;  // relative counter of the block's last .segment, if any
};

struct EmittedBlock {
  std::string list;
  std::string console;
  std::int64_t errors = 0;
  SegmentTable segments;
  ProgramImage image;
  BlockStart end;
};

void sizeBlock(std::string_view block, SizedBlock& out) {
  AssemblerContext ctx;
  ctx.pass = Pass::Sizing;
  ctx.segmentBase = -1;
  out.labels.clear();
  ctx.labelLog = &out.labels;
  out.lines = assembleLines(ctx, block);
  out.words = ctx.locationCounter;
  out.lastSegment = ctx.segmentBase;
}

void emitBlock(const LabelTable& labels, std::string_view block, const BlockStart& start,
               EmittedBlock& out) {
  AssemblerContext ctx;
  ctx.pass = Pass::Emitting;
  ctx.locationCounter = start.locationCounter;
  ctx.segmentBase = start.segmentBase;
  ctx.lineNumber = start.lineNumber;
  ctx.sharedLabels = &labels;
  out.list.clear();
  StringSink sink(out.list);
  std::ostream list(&sink);
  ctx.list.attach(&list);
  std::ostringstream console;
  ctx.console = &console;
  assembleLines(ctx, block);
  ctx.list.attach(nullptr);
  out.console = std::move(console).str();
  out.errors = ctx.errorCount;
  out.segments = std::move(ctx.segments);
  out.image = ctx.image;
  out.end = {ctx.locationCounter, ctx.segmentBase, ctx.lineNumber};
}

void restart(AssemblerContext& ctx, const BlockStart& at) {
  ctx.locationCounter = at.locationCounter;
  ctx.segmentBase = at.segmentBase;
  ctx.lineNumber = at.lineNumber;
}

}  // namespace

std::vector<std::string_view> splitIntoBlocks(std::string_view text, std::size_t blockBytes) {
  if (blockBytes == 0) blockBytes = 1;
  std::vector<std::string_view> blocks;
  while (!text.empty()) {
    std::size_t end = text.size();
    if (end > blockBytes) {
      const std::size_t lf = text.find('\n', blockBytes - 1);
      if (lf != std::string_view::npos) end = lf + 1;
    }
    blocks.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return blocks;
}

void runBlockPasses(AssemblerContext& ctx, std::span<const std::string_view> blocks,
                    const PassPlan& plan) {
  const unsigned threads = workerThreads(plan.threads);
  // Enough slots that no thread waits for a slot while an earlier block is finished.
  const std::size_t window = 2 * std::size_t{threads};

  std::vector<BlockStart> starts(blocks.size());
  BlockStart at{0, 0, ctx.lineNumber};
  ctx.pass = Pass::Sizing;
  std::vector<SizedBlock> sized(window);
  runOrdered(
      blocks.size(), threads, window,
      [&](std::size_t k) { sizeBlock(blocks[k], sized[k % window]); },
      [&](std::size_t k) {
        const SizedBlock& block = sized[k % window];
        starts[k] = at;
        for (const LabelDefinition& label : block.labels)
          ctx.labels.addObject(label.name, at.locationCounter + label.value);
        if (block.lastSegment >= 0) at.segmentBase = at.locationCounter + block.lastSegment;
        at.locationCounter += block.words;
        at.lineNumber += block.lines;
      });

  ctx.pass = Pass::Emitting;
  std::vector<EmittedBlock> emitted(window);
  // A block far larger than the others holds a very long line: listing it into memory
  // would double what the run holds, so it is listed in order, straight to the output.
  const auto inOrder = [&](std::size_t k) { return blocks[k].size() > 2 * plan.blockBytes + 1; };
  runOrdered(
      blocks.size(), threads, window,
      [&](std::size_t k) {
        if (!inOrder(k)) emitBlock(ctx.labels, blocks[k], starts[k], emitted[k % window]);
      },
      [&](std::size_t k) {
        restart(ctx, starts[k]);
        if (inOrder(k)) {
          assembleLines(ctx, blocks[k]);
          return;
        }
        EmittedBlock& block = emitted[k % window];
        ctx.list.put(block.list);
        if (ctx.console != nullptr && !block.console.empty())
          *ctx.console << block.console << std::flush;
        ctx.errorCount += block.errors;
        for (std::size_t i = 0; i < block.segments.count(); ++i)
          ctx.segments.addObject(block.segments.addedName(i), block.segments.addedValue(i));
        // The counter only grows, so no two blocks store a word at the same address.
        for (std::size_t i = 0; i < ctx.image.bytes.size(); ++i)
          ctx.image.bytes[i] |= block.image.bytes[i];
        restart(ctx, block.end);
      });
}

}  // namespace nimtor
