// The listing and console report of an assembly, diagnostics for people and for tools,
// and the whole assembly in memory.
#include "asm/report.hpp"

#include <sstream>

#include "output/listing.hpp"
#include "output/program_files.hpp"
#include "runtime/text.hpp"

namespace nimtor {

void Sinks::line(const ListedLine& l) {
  for (LineSink* sink : sinks_) sink->line(l);
}

void Sinks::diagnostic(const Diagnostic& d) {
  for (LineSink* sink : sinks_) sink->diagnostic(d);
}

void ListingWriter::writeRows() {
  list_.write(rows_.data(), static_cast<std::streamsize>(rows_.size()));
  rows_.clear();
}

void ListingWriter::line(const ListedLine& line) {
  appendListingRow(rows_, line.number, line.cell, line.text, line.message);
  if (rows_.size() >= std::size_t{1} << 16) writeRows();
}

void ListingWriter::finish(const AssemblerContext& ctx) {
  writeRows();
  writeListTrailer(list_, ctx.labels, ctx.segments, ctx.locationCounter, ctx.errorCount);
}

void ConsoleReport::line(const ListedLine& line) {
  if (errorLines_ && !line.message.empty())
    console_ << "line " << line.number << " error: " << line.message << '\n' << std::flush;
}

void ConsoleReport::finish(const AssemblerContext& ctx) {
  if (!summary_) return;
  console_ << memoryLine(ctx.locationCounter) << '\n' << std::flush;
  console_ << "Errors: " << ctx.errorCount << '\n' << std::flush;
}

namespace {

// The part of a long line around the column shown, and where it starts.
constexpr std::size_t kShownBytes = 160;

}  // namespace

void DiagnosticPrinter::diagnostic(const Diagnostic& d) {
  const bool error = d.severity == Severity::Error;
  if (error ? !errors_ : !warnings_) return;
  std::string text = file_ + ":" + std::to_string(d.lineNumber) + ":" + std::to_string(d.column) +
                     (error ? ": error: " : ": warning: ");
  text += d.message;
  if (!d.details.empty()) (text += ": ") += d.details;
  text += '\n';
  const std::size_t at = d.column - 1;
  const std::size_t from = at > kShownBytes / 2 ? at - kShownBytes / 2 : 0;
  const std::string_view shown = d.line.substr(std::min(from, d.line.size()), kShownBytes);
  std::string caret;
  text += from > 0 ? "..." : "";
  caret += from > 0 ? "   " : "";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char c = shown[i];
    const bool control = static_cast<unsigned char>(c) < 0x20 && c != '\t';
    text += control ? '?' : c;
    if (from + i < at) caret += c == '\t' ? '\t' : ' ';
  }
  if (from + shown.size() < d.line.size()) text += "...";
  caret += '^';
  const std::size_t marked =
      std::min(d.length, shown.size() + from > at ? shown.size() + from - at : 1);
  if (marked > 1) caret.append(marked - 1, '~');
  text += '\n' + caret + '\n';
  // No flush: a source can give warnings by the hundred thousand; the stream's owner
  // decides when they go out.
  out_ << text;
}

void JsonReport::line(const ListedLine& line) {
  rows_.push_back({line.number, std::string(line.cell), std::string(line.text)});
}

void JsonReport::diagnostic(const Diagnostic& d) {
  found_.push_back({d.severity, d.lineNumber, d.column, d.length, std::string(d.message),
                    std::string(d.details)});
}

namespace {

class WarningCount : public LineSink {
 public:
  void diagnostic(const Diagnostic& d) override {
    if (d.severity == Severity::Warning) ++count;
  }
  std::int64_t count = 0;
};

}  // namespace

Assembly assembleText(std::string_view source) {
  std::ostringstream list;
  std::ostringstream console;
  AssemblerContext ctx;
  ListingWriter listing(list);
  ConsoleReport report(console, true, true);
  WarningCount warnings;
  Sinks sinks{&listing, &report, &warnings};
  runPasses(ctx, source, sinks);
  listing.finish(ctx);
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
  a.warningCount = warnings.count;
  return a;
}

}  // namespace nimtor
