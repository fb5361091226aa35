// What a run shows of an assembly: the list file, the console lines, diagnostics as
// compilers print them, and one JSON document for tools; and, for tests and tools, every
// file of a text assembled in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/analysis.hpp"
#include "asm/passes.hpp"

namespace nimtor {

// The list file: each line's row, then at the end the trailer with the tables.
class ListingWriter : public LineSink {
 public:
  explicit ListingWriter(std::ostream& list) : list_(list) {}
  void line(const ListedLine& line) override;
  void end(const AssemblerContext& ctx) override;

 private:
  void writeRows();

  std::ostream& list_;
  // Rows go out in blocks: handing each short row to the stream costs more than
  // assembling its line.
  std::string rows_;
};

// The console: "line N error: message" for a faulty line, each flushed at once, and with
// finish() the memory line and the error count.
class ConsoleReport : public LineSink {
 public:
  ConsoleReport(std::ostream& console, bool errorLines, bool summary)
      : console_(console), errorLines_(errorLines), summary_(summary) {}
  void line(const ListedLine& line) override;
  void finish(const Analysis& analysis);

 private:
  std::ostream& console_;
  bool errorLines_;
  bool summary_;
};

// Diagnostics as compilers print them: "FILE:LINE:COLUMN: warning: TEXT" (or "error:
// MESSAGE: DETAILS"), then the source line and a caret under the token. COLUMN counts
// characters from 1 (a UTF-8 sequence is one, so is a tab), not bytes.
class DiagnosticPrinter : public LineSink {
 public:
  DiagnosticPrinter(std::ostream& out, std::string file, bool warnings, bool errors)
      : out_(out), file_(std::move(file)), warnings_(warnings), errors_(errors) {}
  void diagnostic(const Diagnostic& d) override;

 private:
  std::ostream& out_;
  std::string file_;
  bool warnings_;
  bool errors_;
};

// Everything tools and editors read of an assembly, written as one JSON document; its
// fields are described in docs/files.md. `name` names the source, whose text is `source`.
void writeJsonDocument(std::ostream& out, const Analysis& analysis, std::string_view source,
                       std::string_view name);

// Everything one run produces, for a source assembled entirely in memory.
struct Assembly {
  std::string list;
  std::string object;
  std::string binary;
  std::string console;  // the error lines and the summary
  std::int64_t locationCounter = 0;
  std::int64_t errorCount = 0;
  std::int64_t warningCount = 0;
  Program program;
};
Assembly assembleText(std::string_view source);

}  // namespace nimtor
