#include "asm/report.hpp"

#include <sstream>

#include "output/listing.hpp"
#include "output/program_files.hpp"

namespace nimtor {

void ListingReport::line(const ListedLine& line) {
  if (list_ != nullptr) {
    row_.clear();
    appendListingRow(row_, line.number, line.cell, line.text, line.message);
    list_->write(row_.data(), static_cast<std::streamsize>(row_.size()));
  }
  if (console_ != nullptr && !line.message.empty())
    *console_ << "line " << line.number << " error: " << line.message << '\n' << std::flush;
}

void finishReport(const AssemblerContext& ctx, std::ostream& list, std::ostream& console) {
  writeListTrailer(list, ctx.labels, ctx.segments, ctx.locationCounter, ctx.errorCount);
  console << memoryLine(ctx.locationCounter) << '\n' << std::flush;
  console << "Errors: " << ctx.errorCount << '\n' << std::flush;
}

Assembly assembleText(std::string_view source) {
  std::ostringstream list;
  std::ostringstream console;
  AssemblerContext ctx;
  ListingReport report(&list, &console);
  runPasses(ctx, source, report);
  finishReport(ctx, list, console);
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
