// Both passes over the same text; the emitting pass hands every line to the sink, and the
// warnings about the program as a whole come after the last line.
#include "asm/passes.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "asm/line.hpp"
#include "codegen/reading.hpp"
#include "runtime/text.hpp"
#include "source/line_reader.hpp"

namespace nimtor {

namespace {

void startPass(AssemblerContext& ctx, Pass pass) {
  ctx.pass = pass;
  ctx.locationCounter = 0;
  ctx.segmentBase = 0;
  ctx.lineNumber = 1;
}

Diagnostic diagnosticAt(Severity severity, std::int64_t lineNumber, std::string_view line,
                        std::string_view at, std::string_view message, std::string_view details) {
  Diagnostic d{severity, lineNumber, line, 1, 1, message, details};
  if (!at.empty() && at.data() >= line.data() && at.data() <= line.data() + line.size()) {
    d.column = static_cast<std::size_t>(at.data() - line.data()) + 1;
    d.length = at.size();
  }
  return d;
}

// The error and the warnings of the line just assembled, in column order.
void reportLine(const AssemblerContext& ctx, LineSink& sink) {
  if (!ctx.failed() && ctx.warnings.empty()) return;
  std::vector<Diagnostic> found;
  if (ctx.failed())
    found.push_back(diagnosticAt(Severity::Error, ctx.lineNumber, ctx.line, ctx.errorNote.at,
                                 ctx.errorMessage, ctx.errorNote.text));
  for (const Note& w : ctx.warnings)
    found.push_back(diagnosticAt(Severity::Warning, ctx.lineNumber, ctx.line, w.at, w.text, {}));
  std::stable_sort(found.begin(), found.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.column < b.column; });
  for (const Diagnostic& d : found) sink.diagnostic(d);
}

std::string ordinal(std::size_t n) {
  static constexpr std::string_view kSuffix[] = {"th", "st", "nd", "rd"};
  const std::size_t last = n % 10;
  return std::to_string(n) +
         std::string(n % 100 / 10 == 1 || last > 3 ? kSuffix[0] : kSuffix[last]);
}

// Engine k runs the k-th segment by name, and the binary file keeps the first three.
void reportSegments(const AssemblerContext& ctx, LineSink& sink) {
  std::vector<const SegmentSite*> byName;
  for (const SegmentSite& site : ctx.segmentSites) byName.push_back(&site);
  std::stable_sort(byName.begin(), byName.end(), [](const SegmentSite* a, const SegmentSite* b) {
    return compareNames(a->name, b->name) < 0;
  });
  std::string names;
  for (std::size_t i = 0; i < byName.size() && i < 3; ++i)
    names += (i == 0 ? "" : ", ") + quoted(byName[i]->name);
  for (std::size_t i = 0; i < ctx.segmentSites.size(); ++i) {
    const SegmentSite& site = ctx.segmentSites[i];
    if (byName[i] == &site) continue;
    const std::size_t rank =
        static_cast<std::size_t>(std::find(byName.begin(), byName.end(), &site) - byName.begin());
    const std::string text = "segment " + quoted(site.name) + " is the " + ordinal(i + 1) +
                             " in the source but the " + ordinal(rank + 1) +
                             " by name, and engine k runs the k-th by name (" + names + ")";
    sink.diagnostic(
        diagnosticAt(Severity::Warning, site.lineNumber, site.line, site.name, text, {}));
    break;
  }
  for (std::size_t i = 3; i < byName.size(); ++i) {
    const std::string text = "segment " + quoted(byName[i]->name) + " is the " + ordinal(i + 1) +
                             " by name: the program files keep three, so no engine runs it";
    sink.diagnostic(diagnosticAt(Severity::Warning, byName[i]->lineNumber, byName[i]->line,
                                 byName[i]->name, text, {}));
  }
}

}  // namespace

void runPasses(AssemblerContext& ctx, std::string_view source, LineSink& sink) {
  startPass(ctx, Pass::Sizing);
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();) {
    assembleLine(ctx, *line);
    ++ctx.lineNumber;
  }
  startPass(ctx, Pass::Emitting);
  // The first line whose words lie beyond the memory, and its statement.
  std::int64_t overflowLine = 0;
  std::string_view overflowText;
  std::string_view overflowAt;
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();) {
    const std::int64_t before = ctx.locationCounter;
    assembleLine(ctx, *line);
    sink.line({ctx.lineNumber, *line, ctx.cell, ctx.errorMessage});
    reportLine(ctx, sink);
    if (overflowLine == 0 && ctx.locationCounter > kMemoryWords && ctx.locationCounter > before) {
      overflowLine = ctx.lineNumber;
      overflowText = *line;
      overflowAt = ctx.mnemonic;
    }
    if (ctx.failed()) ++ctx.errorCount;
    ++ctx.lineNumber;
  }
  // The segment table tells a name given again only once it has them all.
  std::erase_if(ctx.segmentSites,
                [&ctx](const SegmentSite& s) { return ctx.segments.repeatedAt(s.lineNumber); });
  if (!ctx.wantWarnings) return;
  reportSegments(ctx, sink);
  if (overflowLine != 0) {
    const std::int64_t over = ctx.locationCounter - kMemoryWords;
    const std::string text = "the program needs " + std::to_string(ctx.locationCounter) +
                             " words, " + std::to_string(over) +
                             " more than the 96 of program memory: the words from 60 on are "
                             "left out of the program files";
    sink.diagnostic(
        diagnosticAt(Severity::Warning, overflowLine, overflowText, overflowAt, text, {}));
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
