// The listing and console report of an assembly, and the whole assembly in memory.
#include "asm/report.hpp"

#include <sstream>

#include "output/listing.hpp"
#include "output/program_files.hpp"

namespace nimtor {

void ListingReport::writeRows() {
  list_.write(rows_.data(), static_cast<std::streamsize>(rows_.size()));
  rows_.clear();
}

void ListingReport::line(const ListedLine& line) {
  appendListingRow(rows_, line.number, line.cell, line.text, line.message);
  if (rows_.size() >= std::size_t{1} << 16) writeRows();
  if (!line.message.empty())
    console_ << "line " << line.number << " error: " << line.message << '\n' << std::flush;
}

void ListingReport::finish(const AssemblerContext& ctx) {
  writeRows();
  writeListTrailer(list_, ctx.labels, ctx.segments, ctx.locationCounter, ctx.errorCount);
  console_ << memoryLine(ctx.locationCounter) << '\n' << std::flush;
  console_ << "Errors: " << ctx.errorCount << '\n' << std::flush;
}

Assembly assembleText(std::string_view source) {
  std::ostringstream list;
  std::ostringstream console;
  AssemblerContext ctx;
  ListingReport report(list, console);
  runPasses(ctx, source, report);
  report.finish(ctx);
  Assembly a;
  a.program = programOf(ctx);
  std::ostringstream object;
  std::ostringstream binary;
  writeObjectFile(object, a.program);
  writeBinaryFile(binary, a.program);
  a.list = std::move(list).str();
  a.object = std::move(object).str();
  a.binary = std::move(binary).str();
  a.console = std::move(console).str();
  a.locationCounter = ctx.locationCounter;
  a.errorCount = ctx.errorCount;
  return a;
}

}  // namespace nimtor
