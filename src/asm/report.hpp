// What a run shows of an assembly: the list file, the console lines, diagnostics as
// compilers print them, and one JSON document for tools; and the whole assembly of a
// text held in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/passes.hpp"

namespace nimtor {

// Hands everything to several sinks in turn.
class Sinks : public LineSink {
 public:
  Sinks(std::initializer_list<LineSink*> sinks) : sinks_(sinks) {}
  void add(LineSink& sink) { sinks_.push_back(&sink); }
  void line(const ListedLine& l) override;
  void diagnostic(const Diagnostic& d) override;

 private:
  std::vector<LineSink*> sinks_;
};

// The list file: each line's row, then finish() adds the trailer.
class ListingWriter : public LineSink {
 public:
  explicit ListingWriter(std::ostream& list) : list_(list) {}
  void line(const ListedLine& line) override;
  void finish(const AssemblerContext& ctx);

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
  void finish(const AssemblerContext& ctx);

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

// Everything tools and editors read of an assembly, written as one JSON document.
class JsonReport : public LineSink {
 public:
  void line(const ListedLine& line) override;
  void diagnostic(const Diagnostic& d) override;
  void write(std::ostream& out, const AssemblerContext& ctx, std::string_view source) const;

 private:
  struct Row {
    std::int64_t number;
    std::string cell;
    std::string text;
  };
  struct Found {
    Severity severity;
    std::int64_t line;
    std::size_t column;  // bytes
    std::size_t length;
    std::size_t character;  // characters, as the printer's column counts them
    std::size_t characters;
    std::string message;
    std::string details;
  };
  std::vector<Row> rows_;
  std::vector<Found> found_;
};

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
