// The JSON document of an assembly: the image, the tables, the listing and every
// diagnostic. Rows of the listing and the diagnostics each start a line of their own, so
// that a long document still reads line by line in a terminal.
#include "asm/report.hpp"
#include "output/listing.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"
#include "runtime/utf8.hpp"

namespace nimtor {

namespace {

Json table(const std::vector<Symbol>& symbols, bool engines) {
  Json out = Json::array();
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    Json entry = {{"name", symbols[i].name}, {"address", symbols[i].address}};
    if (engines) entry["engine"] = i < 3 ? Json(i + 1) : Json(nullptr);
    out.push_back(std::move(entry));
  }
  return out;
}

std::string_view textOf(std::string_view source, TextRange range) {
  return source.substr(range.begin, range.end - range.begin);
}

Json row(const AnalyzedLine& line, std::string_view source) {
  return {{"line", line.number},
          {"cell", line.cell},
          {"address", line.listed ? Json(*line.address) : Json(nullptr)},
          {"word", line.shownWord ? Json(intToHex(*line.shownWord, 4)) : Json(nullptr)},
          {"text", textOf(source, line.range)}};
}

Json diagnostic(const AnalyzedDiagnostic& d, const Analysis& analysis, std::string_view source) {
  const bool known = d.line >= 1 && static_cast<std::size_t>(d.line) <= analysis.lines.size();
  const std::string_view line =
      known ? textOf(source, analysis.lines[static_cast<std::size_t>(d.line - 1)].range) : "";
  const std::size_t at = std::min(d.column - 1, line.size());
  return {{"line", d.line},
          {"column", d.column},
          {"length", d.length},
          {"character", characterCount(line.substr(0, at)) + 1},
          {"characters", characterCount(line.substr(at, d.length))},
          {"severity", d.severity == Severity::Error ? "error" : "warning"},
          {"message", d.message},
          {"details", d.details}};
}

}  // namespace

void writeJsonDocument(std::ostream& stream, const Analysis& analysis, std::string_view source,
                       std::string_view name) {
  Json head = {
      {"source", name},
      {"words", analysis.program.words},
      {"used", analysis.used},
      {"free", analysis.used <= kMemoryWords ? Json(kMemoryWords - analysis.used) : Json(nullptr)},
      {"memory", memoryLine(analysis.used)},
      {"errors", analysis.errors},
      {"warnings", analysis.warnings},
      {"segments", table(analysis.segments, true)},
      {"labels", table(analysis.labels, false)},
  };
  Json rows = Json::array();
  for (const AnalyzedLine& l : analysis.lines) rows.push_back(row(l, source));
  Json found = Json::array();
  for (const AnalyzedDiagnostic& d : analysis.diagnostics)
    found.push_back(diagnostic(d, analysis, source));
  std::string out = dumpJson(head);
  out.pop_back();  // the listing and the diagnostics follow, a row to a line
  (out += ",\"listing\":") += jsonLines(rows);
  (out += ",\"diagnostics\":") += jsonLines(found);
  out += "}\n";
  stream << out;
}

}  // namespace nimtor
