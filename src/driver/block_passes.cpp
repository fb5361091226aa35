// Blocks are assembled apart, each from the state the lines before it leave: the sizing
// pass of a block counts from zero and logs its labels, and the starting counter, segment
// base and line number of every block follow from the blocks before it. The emitting pass
// of a block starts from those and lists into memory. Results are taken in block order,
// so labels and segments keep their first definition and the listing and the console
// lines come out in source order.
#include "driver/block_passes.hpp"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "runtime/background_task.hpp"
#include "runtime/ordered_work.hpp"
#include "source/line.hpp"
#include "source/line_reader.hpp"

namespace nimtor {

namespace {

// Slots worked on by different threads share no cache line (see EmittedBlock).
struct alignas(128) SizedBlock {
  std::vector<LabelDefinition> labels;  // counters relative to the block's start
  std::int64_t words = 0;
  std::int64_t lines = 0;
  std::int64_t lastSegment = -1;  // relative counter of the block's last .segment, if any
};

// A block's emitting pass has a context of its own, which lists into memory; slots are
// reused, so that memory is taken once. Slots worked on by different threads share no
// cache line: the counters change on every line.
struct alignas(128) EmittedBlock {
  AssemblerContext ctx;
  std::ostringstream console;
};

// Fewer labels are sorted in less time than a thread takes to start.
constexpr std::size_t kManyLabels = 4096;

// Enough result slots that no thread waits for one while an earlier block is finished.
std::size_t windowFor(unsigned threads) {
  return 2 * std::size_t{threads};
}

void startPass(AssemblerContext& ctx, Pass pass, const BlockStart& at) {
  ctx.pass = pass;
  ctx.locationCounter = at.locationCounter;
  ctx.segmentBase = at.segmentBase;
  ctx.lineNumber = at.lineNumber;
}

// Console lines go out one at a time, each flushed, as the line-by-line pass prints them.
void printLines(std::ostream& console, std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size() - 1) + 1;
    console << lines.substr(0, end) << std::flush;
    lines.remove_prefix(end);
  }
}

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
  AssemblerContext& ctx = out.ctx;
  startPass(ctx, Pass::Emitting, start);
  ctx.sharedLabels = &labels;
  ctx.errorCount = 0;
  ctx.segments = SegmentTable{};
  ctx.image = ProgramImage{};
  // A listing row is about twice its line.
  ctx.list.collect(2 * block.size() + 4096);
  out.console.str({});
  ctx.console = &out.console;
  assembleLines(ctx, block);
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

SizedSource runSizingPass(AssemblerContext& ctx, std::string_view source, const PassPlan& plan) {
  SizedSource sized{splitIntoBlocks(sourceText(source), plan.blockBytes), {}};
  sized.starts.resize(sized.blocks.size());
  BlockStart at{0, 0, ctx.lineNumber};
  startPass(ctx, Pass::Sizing, at);
  if (!sized.parallel()) {
    if (!sized.blocks.empty()) assembleLines(ctx, sized.blocks.front());
    return sized;
  }
  const unsigned threads = workerThreads(plan.threads);
  const std::size_t window = windowFor(threads);
  std::vector<SizedBlock> blocks(window);
  runOrdered(
      sized.blocks.size(), threads, window,
      [&](std::size_t k) { sizeBlock(sized.blocks[k], blocks[k % window]); },
      [&](std::size_t k) {
        const SizedBlock& block = blocks[k % window];
        sized.starts[k] = at;
        for (const LabelDefinition& label : block.labels)
          ctx.labels.addObject(label.name, at.locationCounter + label.value);
        if (block.lastSegment >= 0) at.segmentBase = at.locationCounter + block.lastSegment;
        at.locationCounter += block.words;
        at.lineNumber += block.lines;
      });
  // As the line-by-line pass leaves them; the line number moves only when emitting.
  ctx.locationCounter = at.locationCounter;
  ctx.segmentBase = at.segmentBase;
  return sized;
}

void runEmittingPass(AssemblerContext& ctx, const SizedSource& source, const PassPlan& plan) {
  startPass(ctx, Pass::Emitting, BlockStart{0, 0, ctx.lineNumber});
  if (!source.parallel()) {
    if (!source.blocks.empty()) assembleLines(ctx, source.blocks.front());
    return;
  }
  const unsigned threads = workerThreads(plan.threads);
  const std::size_t window = windowFor(threads);
  std::vector<EmittedBlock> emitted(window);
  // A block far larger than the others holds a very long line: listing it into memory
  // would double what the run holds, so it is listed in order, straight to the output.
  const auto inOrder = [&](std::size_t k) {
    return source.blocks[k].size() > 2 * plan.blockBytes + 1;
  };
  // The trailer reads the labels in order: sorting many meanwhile shortens the run's end.
  std::optional<BackgroundTask> sortLabels;
  if (ctx.labels.count() >= kManyLabels)
    sortLabels.emplace([&labels = ctx.labels] { labels.sort(); });
  runOrdered(
      source.blocks.size(), threads, window,
      [&](std::size_t k) {
        if (!inOrder(k))
          emitBlock(ctx.labels, source.blocks[k], source.starts[k], emitted[k % window]);
      },
      [&](std::size_t k) {
        startPass(ctx, Pass::Emitting, source.starts[k]);
        if (inOrder(k)) {
          assembleLines(ctx, source.blocks[k]);
          return;
        }
        const AssemblerContext& block = emitted[k % window].ctx;
        ctx.list.put(block.list.collected());
        if (ctx.console != nullptr) printLines(*ctx.console, emitted[k % window].console.view());
        ctx.errorCount += block.errorCount;
        for (std::size_t i = 0; i < block.segments.count(); ++i)
          ctx.segments.addObject(block.segments.addedName(i), block.segments.addedValue(i));
        // The counter only grows, so no two blocks store a word at the same address.
        for (std::size_t i = 0; i < ctx.image.bytes.size(); ++i)
          ctx.image.bytes[i] |= block.image.bytes[i];
        startPass(ctx, Pass::Emitting,
                  {block.locationCounter, block.segmentBase, block.lineNumber});
      });
}

}  // namespace nimtor
