// Helpers for tests that assemble whole sources in memory and read the results back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>

#include "asm/report.hpp"
#include "runtime/text.hpp"

namespace nimtor::test {

// The lines of a CR LF text, without their line ends.
inline std::vector<std::string> crlfLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The message the console reported for source line `line`, or "" when none.
inline std::string messageFor(const Assembly& a, int line) {
  const std::string prefix = "line " + std::to_string(line) + " error: ";
  std::size_t at = 0;
  while (at < a.console.size()) {
    const std::size_t end = a.console.find('\n', at);
    const std::string_view row(a.console.data() + at,
                               (end == std::string::npos ? a.console.size() : end) - at);
    if (row.substr(0, prefix.size()) == prefix) return std::string(row.substr(prefix.size()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// The listing row of source line `line` (1-based), without the prefix's line number
// checked: rows and error lines are told apart by the "error" start.
inline std::string listingRow(const Assembly& a, int line) {
  int seen = 0;
  for (const std::string& row : crlfLines(a.list)) {
    if (row.rfind("error                          ^^^", 0) == 0) continue;
    if (++seen == line) return row;
  }
  return "";
}

// The 29 statements of the language, spelled out by hand so that a test comparing them with
// the assembler's own table can fail.
inline constexpr std::string_view kStatementNames[] = {
    ".segment",     "ds",
    "dw",           "ramp",
    "wait",         "set_pwm",
    "rst",          "end",
    "branch",       "jne",
    "je",           "jl",
    "jge",          "trigger",
    "ld",           "add",
    "sub",          "mux_ld_start",
    "mux_ld_end",   "mux_sel",
    "mux_clr",      "mux_ld_next",
    "mux_ld_prev",  "mux_ld_addr",
    "int",          "mux_map_start",
    "mux_map_next", "mux_map_prev",
    "mux_map_addr",
};

// The entries listed under `heading` ("Labels:" or "Segments:") in the list trailer.
inline std::vector<std::string> trailerTable(const Assembly& a, std::string_view heading) {
  const std::vector<std::string> lines = crlfLines(a.list);
  std::vector<std::string> entries;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) entries.push_back(lines[i]);
  return entries;
}

// The listing cell of a statement at a two-digit address with a four-digit word, spelled
// by the C library rather than by our own hex writer.
inline std::string cellFor(std::int64_t address, std::uint16_t word) {
  char cell[16];
  std::snprintf(cell, sizeof cell, "%02X %04X    ", static_cast<unsigned>(address),
                static_cast<unsigned>(word));
  return cell;
}

// A source of some 600 KB with errors spread over it and labels used before their
// definition.
inline std::string largeSource() {
  std::string text;
  for (int i = 0; text.size() < 600'000; ++i) {
    const std::string n = std::to_string(i);
    text += "l" + n + ": ld ra, " + n + "\n        branch 1, l" + std::to_string(i + 3) + "\n";
    text += i % 5000 == 0 ? "        bogus " + n + "\n" : "; comment " + n + "\n";
  }
  return text;
}

// One row of an encoder table: a statement, the word it stores at its address, and its
// message ("" when sound). `cell` is the code field of its listing cell when that is not
// the word in four digits (a rejected negative number shows all 32 bits).
struct StatementRow {
  std::string_view statement;
  std::uint16_t word;
  std::string_view message;
  std::string_view cell = {};
};

// Where a table's statements are assembled: the source before the statement (its last,
// unfinished line may hold a label for the statement's line) and after it, the
// statement's line number and address, and the location counter after the whole source.
struct StatementSite {
  std::string before;
  std::string after;
  int line = 1;
  std::int64_t address = 0;
  std::int64_t words = 1;
};

inline void expectStatements(std::span<const StatementRow> rows, const StatementSite& site = {}) {
  for (const StatementRow& r : rows) {
    SCOPED_TRACE(std::string(r.statement));
    const Assembly a = assembleText(site.before + std::string(r.statement) + site.after);
    EXPECT_EQ(a.program.words[static_cast<std::size_t>(site.address)], r.word);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%3d ", site.line);
    const std::string cell = r.cell.empty()
                                 ? cellFor(site.address, r.word)
                                 : intToHex(site.address, 2) + " " + std::string(r.cell) + "    ";
    const std::string text = site.before.substr(site.before.rfind('\n') + 1);
    EXPECT_EQ(listingRow(a, site.line), prefix + cell + text + std::string(r.statement));
    EXPECT_EQ(messageFor(a, site.line), r.message);
    EXPECT_EQ(a.errorCount, r.message.empty() ? 0 : 1);
    EXPECT_EQ(a.locationCounter, site.words);
  }
}
inline void expectStatements(std::initializer_list<StatementRow> rows,
                             const StatementSite& site = {}) {
  expectStatements(std::span(rows.begin(), rows.size()), site);
}

}  // namespace nimtor::test
