// The assembly of a source with what a run shows of it: console lines, diagnostics, the
// JSON document and whether it failed. nimtor and nimtor-sim both assemble through this
// one class, so their options mean the same and their reports cannot drift apart.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "asm/report.hpp"

namespace nimtor {

struct ReportOptions {
  bool warnings = true;           // -w turns them off
  bool warningsAsErrors = false;  // -Werror: shown warnings fail the assembly
  bool gnu = false;               // --diagnostics=gnu: errors as compilers print them
  bool json = false;              // --json: one document instead of the console lines
  bool summary = true;            // the memory and error count lines (-q turns them off)
};

class SourceReport {
 public:
  // `name` names the source in diagnostics and in the document ("<stdin>" for -).
  SourceReport(const ReportOptions& options, std::string name)
      : options_(options), name_(std::move(name)) {}

  // Assembles `text`, which must outlive this object (the tables view it): the error lines
  // and the summary to `console` (none with --json), diagnostics to `errors`, and the list
  // file to `list` when there is one.
  void assemble(std::string_view text, std::ostream& console, std::ostream& errors,
                std::ostream* list);

  const Analysis& analysis() const { return analysis_; }
  // Errors, a program over 96 words, or warnings under -Werror.
  bool failed() const { return analysis_.faulty() || warningsFailed(); }
  // Only the warnings fail it, as -Werror makes them.
  bool warningsFailed() const {
    return options_.warningsAsErrors && shownWarnings_ > 0 && !analysis_.faulty();
  }
  // The document `nimtor --json` prints, with its line end (--json only).
  void writeJson(std::ostream& out) const { writeJsonDocument(out, analysis_, text_, name_); }

 private:
  ReportOptions options_;
  std::string name_;
  Analysis analysis_;
  std::string_view text_;
  std::int64_t shownWarnings_ = 0;
};

}  // namespace nimtor
