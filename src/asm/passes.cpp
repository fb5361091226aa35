// Both passes over the same text; the emitting pass hands every line to the sink.
#include "asm/passes.hpp"

#include "asm/line.hpp"
#include "source/line_reader.hpp"

namespace nimtor {

namespace {

void startPass(AssemblerContext& ctx, Pass pass) {
  ctx.pass = pass;
  ctx.locationCounter = 0;
  ctx.segmentBase = 0;
}

}  // namespace

void runPasses(AssemblerContext& ctx, std::string_view source, LineSink& sink) {
  startPass(ctx, Pass::Sizing);
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();)
    assembleLine(ctx, *line);
  startPass(ctx, Pass::Emitting);
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();) {
    assembleLine(ctx, *line);
    sink.line({ctx.lineNumber, *line, ctx.cell, ctx.errorMessage});
    if (ctx.failed()) ++ctx.errorCount;
    ++ctx.lineNumber;
  }
}

Program programOf(const AssemblerContext& ctx) {
  Program program;
  program.words = ctx.image;
  for (const NameTable::Entry& segment : ctx.segments.sorted())
    program.segments.push_back(Segment{std::string(segment.name), segment.value});
  return program;
}

bool hasSourceFaults(const AssemblerContext& ctx) {
  return ctx.errorCount > 0 || ctx.locationCounter > kMemoryWords;
}

}  // namespace nimtor
