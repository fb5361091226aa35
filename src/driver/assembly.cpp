// The passes: between them only the pass, the counter and the segment base are reset;
// the labels of the sizing pass and the line and error counts carry over.
#include "driver/assembly.hpp"

#include <sstream>

#include "output/listing.hpp"
#include "output/program_files.hpp"

namespace nimtor {

void runPasses(AssemblerContext& ctx, std::string_view source, const PassPlan& plan) {
  runEmittingPass(ctx, runSizingPass(ctx, source, plan), plan);
}

void finishRun(AssemblerContext& ctx, std::ostream& console) {
  writeListTrailer(ctx);
  ctx.list.flush();
  console << memoryLine(ctx) << '\n' << std::flush;
  console << "Errors: " << ctx.errorCount << '\n' << std::flush;
}

bool hasSourceFaults(const AssemblerContext& ctx) {
  return ctx.errorCount > 0 || ctx.locationCounter > kMemoryWords;
}

Assembly assembleText(std::string_view source, const PassPlan& plan) {
  std::ostringstream list;
  std::ostringstream console;
  AssemblerContext ctx;
  initAssembler(ctx);
  ctx.list.attach(&list);
  ctx.console = &console;
  runPasses(ctx, source, plan);
  finishRun(ctx, console);
  ctx.list.attach(nullptr);
  std::ostringstream object;
  std::ostringstream binary;
  writeObjectFile(ctx, object);
  writeBinaryFile(ctx, binary);
  return Assembly{list.str(),          object.str(),   binary.str(), console.str(),
                  ctx.locationCounter, ctx.errorCount, ctx.image};
}

}  // namespace nimtor
