// Helpers for tests that assemble whole sources in memory and read the results back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "asm/report.hpp"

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

}  // namespace nimtor::test
