// Both passes over the same text; the emitting pass hands every line to the sink with its
// diagnostics, those about the program as a whole included.
#include "asm/passes.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "asm/line.hpp"
#include "asm/program_checks.hpp"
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

// Both ends must lie in the line, since a fix replaces bytes there; diagnosticAt leaves out a fix
// that points elsewhere.
bool within(std::string_view at, std::string_view line) {
  return at.data() >= line.data() && at.data() + at.size() <= line.data() + line.size();
}

// The result only views the texts it is given, so their owners must outlive it.
Diagnostic diagnosticAt(Severity severity, std::int64_t lineNumber, std::string_view line,
                        std::string_view at, std::string_view message, std::string_view details,
                        const std::optional<Fix>& fix = std::nullopt) {
  Diagnostic d;
  d.severity = severity;
  d.lineNumber = lineNumber;
  d.line = line;
  d.message = message;
  d.details = details;
  // In "  foo" the token foo lies at offset 2 and gets column 3, length 3. An empty `at` keeps the
  // defaults, column 1 and length 1.
  if (!at.empty() && at.data() >= line.data() && at.data() <= line.data() + line.size()) {
    d.column = static_cast<std::size_t>(at.data() - line.data()) + 1;
    d.length = at.size();
  }
  if (fix && within(fix->at, line)) {
    d.fixText = fix->text;
    d.fixColumn = static_cast<std::size_t>(fix->at.data() - line.data()) + 1;
    d.fixLength = fix->at.size();
  }
  return d;
}

Diagnostic noteDiagnostic(const ProgramNote& note) {
  Diagnostic d =
      diagnosticAt(note.severity, note.lineNumber, note.line, note.at, note.message, note.details);
  d.summary = note.summary;
  return d;
}

// The error and the warnings of the line just assembled, with the program's notes for
// it from `next` on, in column order.
void reportLine(const AssemblerContext& ctx, const std::vector<ProgramNote>& notes,
                std::size_t& next, LineSink& sink) {
  // The notes are sorted by line and earlier lines have taken theirs, so notes[next] alone tells
  // whether this line has one.
  const bool noted = next < notes.size() && notes[next].lineNumber == ctx.lineNumber;
  if (!ctx.failed() && ctx.warnings.empty() && !noted) return;
  std::vector<Diagnostic> found;
  if (ctx.failed())
    found.push_back(diagnosticAt(Severity::Error, ctx.lineNumber, ctx.line, ctx.errorNote.at,
                                 ctx.errorMessage, ctx.errorNote.text, ctx.errorNote.fix));
  for (const Note& w : ctx.warnings)
    found.push_back(
        diagnosticAt(Severity::Warning, ctx.lineNumber, ctx.line, w.at, w.text, {}, w.fix));
  for (; next < notes.size() && notes[next].lineNumber == ctx.lineNumber; ++next)
    found.push_back(noteDiagnostic(notes[next]));
  // Stable, so at an equal column the error stays ahead of the warnings, and these ahead of the
  // program's notes.
  std::stable_sort(found.begin(), found.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.column < b.column; });
  for (const Diagnostic& d : found) sink.diagnostic(d);
}

// The words of program memory, assembled ahead of the emitting pass for the checks that
// follow the engines; that pass stores the same words again.
void assembleWords(AssemblerContext& ctx, WordSites& sites) {
  // The counter stays the program's size for the checks that follow.
  const std::int64_t counter = ctx.locationCounter;
  // No diagnostics are reported from this run, so warnings and suggestions are switched off until
  // the loop is done.
  const bool warnings = ctx.wantWarnings;
  const bool explain = ctx.explain;
  ctx.pass = Pass::Emitting;
  ctx.wantWarnings = false;
  ctx.explain = false;
  for (std::size_t address = 0; address < sites.size(); ++address) {
    WordSite& site = sites[address];
    if (site.lineNumber == 0) continue;
    // Sites leave out ds and lines without a word, so the counter, base and line number come from
    // the site instead of being carried from line to line.
    ctx.locationCounter = static_cast<std::int64_t>(address);
    ctx.segmentBase = site.segmentBase;
    ctx.lineNumber = site.lineNumber;
    assembleLine(ctx, site.line);
    // runOff reads this to end a path at a word whose statement is in error.
    site.failed = ctx.failed();
  }
  ctx.wantWarnings = warnings;
  ctx.explain = explain;
  ctx.locationCounter = counter;
}

}  // namespace

// The sinks are called in the order they were added. They are not owned, so each must outlive this
// object.
void Sinks::line(const ListedLine& l) {
  for (LineSink* sink : sinks_) sink->line(l);
}

void Sinks::diagnostic(const Diagnostic& d) {
  for (LineSink* sink : sinks_) sink->diagnostic(d);
}

void Sinks::end(const AssemblerContext& ctx) {
  for (LineSink* sink : sinks_) sink->end(ctx);
}

void runPasses(AssemblerContext& ctx, std::string_view source, LineSink& sink) {
  startPass(ctx, Pass::Sizing);
  WordSites sites{};
  Overflow overflow;
  bool hasStatements = false;
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();) {
    const std::int64_t before = ctx.locationCounter;
    assembleLine(ctx, *line);
    hasStatements = hasStatements || !ctx.mnemonic.empty();
    if (ctx.locationCounter > before) {
      // A line that moved the counter has its word at `before`. The bound keeps the index inside
      // the array once the program outgrows the memory.
      if (before < kMemoryWords && ctx.mnemonic != "ds")
        sites[static_cast<std::size_t>(before)] =
            WordSite{ctx.lineNumber, *line, ctx.mnemonic, ctx.segmentBase};
      // With 96 words of memory, a statement that moves the counter from 95 to 96 still fits; the
      // next one to move it is the overflow, and later ones leave that record alone.
      if (overflow.lineNumber == 0 && ctx.locationCounter > kMemoryWords)
        overflow = Overflow{ctx.lineNumber, *line, ctx.mnemonic};
    }
    ++ctx.lineNumber;
  }
  for (SegmentSite& site : ctx.segmentSites) site.inTable = !ctx.segments.repeatedAt(site.lineNumber);
  std::vector<ProgramNote> notes;
  // An oversized program is an error, so this check runs even when warnings are not wanted.
  checkSize(ctx, overflow, notes);
  if (ctx.wantWarnings) {
    hasStatements = hasStatements || ctx.labels.size() > 0 || !ctx.segmentSites.empty();
    checkSourceText(source, hasStatements, notes);
    checkSegments(ctx, notes);
    // Has to come before checkEngineRuns, which decodes the words stored here and reads the failed
    // flags.
    assembleWords(ctx, sites);
    checkEngineRuns(ctx, sites, notes);
  }
  // reportLine takes notes from the front only, so a note out of order would hold back those
  // behind it. Stable, to keep the order of the checks within a line.
  std::stable_sort(notes.begin(), notes.end(), [](const ProgramNote& a, const ProgramNote& b) {
    return a.lineNumber < b.lineNumber;
  });
  startPass(ctx, Pass::Emitting);
  std::size_t next = 0;
  for (LineReader lines(source); const std::optional<std::string_view> line = lines.next();) {
    assembleLine(ctx, *line);
    // The cell, message and facts belong to the context and are cleared by the next assembleLine,
    // so a sink that keeps them must copy.
    sink.line({ctx.lineNumber, *line, ctx.cell, ctx.errorMessage,
               static_cast<std::size_t>(line->data() - source.data()), &ctx.facts});
    reportLine(ctx, notes, next, sink);
    if (ctx.failed()) ++ctx.errorCount;
    ++ctx.lineNumber;
  }
  // A source without lines still has its note.
  for (; next < notes.size(); ++next) sink.diagnostic(noteDiagnostic(notes[next]));
}

Program programOf(const AssemblerContext& ctx) {
  Program program;
  program.words = ctx.image;
  for (const NameTable::Entry& segment : ctx.segments.sorted())
    program.segments.push_back(Segment{std::string(segment.name), segment.value});
  return program;
}

// Meaningful only after runPasses, whose emitting loop counts the errors. The size is tested
// separately because checkSize adds a note but does not raise the count.
bool hasSourceFaults(const AssemblerContext& ctx) {
  return ctx.errorCount > 0 || ctx.locationCounter > kMemoryWords;
}

}  // namespace nimtor
