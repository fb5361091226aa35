// One source's assembly as both programs show it.
#include "driver/source_report.hpp"

namespace nimtor {

namespace {

// Counts the warnings a run shows: those -w hides fail nothing under -Werror.
class WarningCount : public LineSink {
 public:
  void diagnostic(const Diagnostic& d) override { count += d.severity == Severity::Warning; }
  std::int64_t count = 0;
};

}  // namespace

void SourceReport::assemble(std::string_view text, std::ostream& console, std::ostream& errors,
                            std::ostream* list) {
  // A stream without a buffer drops what it is given: with --json standard output carries
  // the document alone.
  std::ostream none(nullptr);
  std::ostream& lines = options_.json ? none : console;
  std::ostream discardedList(nullptr);
  ListingWriter listing(list != nullptr ? *list : discardedList);
  ConsoleReport report(lines, !options_.gnu, options_.summary);
  DiagnosticPrinter printer(errors, name_, options_.warnings && !options_.json,
                            options_.gnu && !options_.json);
  WarningCount warnings;
  Sinks sinks{&report, &printer};
  if (list != nullptr) sinks.add(listing);
  if (options_.warnings) sinks.add(warnings);
  // Only the JSON document needs every line kept: a run that streams them holds the
  // tables alone, whatever the source's size.
  const AssemblyOptions assembly{options_.warnings || options_.json, options_.gnu || options_.json,
                                 options_.json};
  text_ = text;
  analysis_ = nimtor::assemble(text, assembly, &sinks);
  report.finish(analysis_);
  shownWarnings_ = warnings.count;
}

}  // namespace nimtor
