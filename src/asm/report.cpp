// The listing and console report of an assembly, diagnostics for people and for tools,
// and the whole assembly in memory.
#include "asm/report.hpp"

#include <sstream>

#include "output/listing.hpp"
#include "output/program_files.hpp"
#include "runtime/text.hpp"
#include "runtime/utf8.hpp"

namespace nimtor {

void ListingWriter::writeRows() {
  list_.write(rows_.data(), static_cast<std::streamsize>(rows_.size()));
  rows_.clear();
}

void ListingWriter::line(const ListedLine& line) {
  appendListingRow(rows_, line.number, line.cell, line.text, line.message);
  if (rows_.size() >= std::size_t{1} << 16) writeRows();
}

void ListingWriter::end(const AssemblerContext& ctx) {
  writeRows();
  writeListTrailer(list_, ctx.labels.sorted(), ctx.segments.sorted(), ctx.locationCounter,
                   ctx.errorCount);
}

void ConsoleReport::line(const ListedLine& line) {
  if (errorLines_ && !line.message.empty())
    console_ << "line " << line.number << " error: " << line.message << '\n' << std::flush;
}

void ConsoleReport::finish(const Analysis& analysis) {
  if (!summary_) return;
  console_ << memoryLine(analysis.used) << '\n' << std::flush;
  console_ << "Errors: " << analysis.errors << '\n' << std::flush;
}

namespace {

// The part of a long line around the column shown, and where it starts.
constexpr std::size_t kShownBytes = 160;

bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the character at the start of `text`.
std::size_t characterBytes(std::string_view text) {
  const std::size_t length = utf8Length(text);
  return length == 0 ? 1 : length;
}

}  // namespace

void DiagnosticPrinter::diagnostic(const Diagnostic& d) {
  bool error = d.severity == Severity::Error;
  std::string_view message = d.message;
  std::string_view details = d.details;
  if (error && !errors_) {
    if (!d.summary || !warnings_) return;
    // The console's summary says it; standard error adds where and why, as a warning.
    error = false;
    message = d.details;
    details = {};
  } else if (!error && !warnings_) {
    return;
  }
  const std::size_t at = std::min(d.column - 1, d.line.size());
  std::string text = file_ + ":" + std::to_string(d.lineNumber) + ":" +
                     std::to_string(characterCount(d.line.substr(0, at)) + 1) +
                     (error ? ": error: " : ": warning: ");
  text += message;
  if (!details.empty()) (text += ": ") += details;
  text += '\n';
  // The shown part starts and ends between characters.
  std::size_t from = at > kShownBytes / 2 ? at - kShownBytes / 2 : 0;
  while (from > 0 && continuationByte(d.line[from])) --from;
  std::size_t to = std::min(from + kShownBytes, d.line.size());
  while (to < d.line.size() && continuationByte(d.line[to])) ++to;
  std::string caret;
  text += from > 0 ? "..." : "";
  caret += from > 0 ? "   " : "";
  // One caret column a character: a tab stays a tab, so the caret lines up whatever the
  // terminal's tab stops; a control character shows as "?".
  for (std::size_t i = from; i < to;) {
    const char c = d.line[i];
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t bytes = byte < 0x80 ? 1 : characterBytes(d.line.substr(i, to - i));
    if (bytes == 1) {
      text += byte < 0x20 && c != '\t' ? '?' : c;
    } else {
      text += d.line.substr(i, bytes);
    }
    if (i < at) caret += c == '\t' ? '\t' : ' ';
    i += bytes;
  }
  if (to < d.line.size()) text += "...";
  caret += '^';
  const std::size_t marked =
      characterCount(d.line.substr(at, std::min(d.length, to - std::min(at, to))));
  if (marked > 1) caret.append(marked - 1, '~');
  text += '\n' + caret + '\n';
  // No flush: a source can give warnings by the hundred thousand; the stream's owner
  // decides when they go out.
  out_ << text;
}

Assembly assembleText(std::string_view source) {
  std::ostringstream list;
  std::ostringstream console;
  ListingWriter listing(list);
  ConsoleReport report(console, true, true);
  Sinks sinks{&listing, &report};
  const Analysis analysis = assemble(source, AssemblyOptions{true, false, false}, &sinks);
  report.finish(analysis);
  Assembly a;
  a.program = analysis.program;
  std::ostringstream object;
  std::ostringstream binary;
  writeObjectFile(object, a.program);
  writeBinaryFile(binary, a.program);
  a.list = std::move(list).str();
  a.object = std::move(object).str();
  a.binary = std::move(binary).str();
  a.console = std::move(console).str();
  a.locationCounter = analysis.used;
  a.errorCount = analysis.errors;
  a.warningCount = analysis.warnings;
  return a;
}

}  // namespace nimtor
