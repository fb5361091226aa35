// Fuzz target: assembles arbitrary bytes fully in memory and checks what must hold for
// any source: every delivered line has its listing row and echo, each error is reported
// once in the list and once on the console, the summary agrees with the counters, and the
// object and binary files have their fixed layout and show the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "asm/report.hpp"

namespace {

// Aborting makes the fuzzer treat the input as a crash and keep it for replay.
[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

// Unlike assert, this stays active when NDEBUG is defined. The condition is evaluated before the
// call, so any bounds it relies on must have been checked earlier or within the same expression.
void check(bool ok, const char* what) {
  if (!ok) violated(what);
}

// Splits at `end`; a text that does not finish with `end` fails the check.
std::vector<std::string_view> linesOf(std::string_view text, std::string_view end) {
  // The views point into the given text, which must outlive them. "a\nb\n" split at "\n" gives two
  // lines, and an empty text gives none.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t at = text.find(end);
    check(at != std::string_view::npos, "a line without its line end");
    lines.push_back(text.substr(0, at));
    text.remove_prefix(at + end.size());
  }
  return lines;
}

// The source lines as a user counts them, worked out independently of the reader.
std::vector<std::string_view> sourceLines(std::string_view bytes) {
  // The byte 0x1A ends the source; without one, find returns npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A carriage return is dropped only directly before a line feed: "a\r\nb\r" gives "a" and
    // "b\r".
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // An unterminated last line still counts, while a final line feed adds no empty line after it.
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

std::string hex2(unsigned byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4 & 0xF], kDigits[byte & 0xF]};
}

// Writes the highest bit first and pads with zeros to the width: the value 5 in width 4 gives
// "0101".
std::string bits(unsigned value, int width) {
  std::string text;
  for (int bit = width - 1; bit >= 0; --bit) text += (value >> bit & 1) != 0 ? '1' : '0';
  return text;
}

// Accepts two or more digits, with upper-case letters only.
bool isHex(std::string_view text) {
  if (text.size() < 2) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Exactly 96 words still fit and give "Free memory: 0"; 97 give "Not enough memory".
std::string memoryLine(std::int64_t counter) {
  return counter > 96 ? "Not enough memory" : "Free memory: " + std::to_string(96 - counter);
}

constexpr std::string_view kErrorLead = "error                          ^^^";
constexpr std::string_view kRule = "================================";

// Walks listing and source in step: each source line takes one row plus at most one error row. A
// second error row would fail the next line's prefix check.
void checkListing(const nimtor::Assembly& a, const std::vector<std::string_view>& source) {
  const std::vector<std::string_view> rows = linesOf(a.list, "\r\n");
  std::size_t at = 0;
  std::int64_t errorLines = 0;
  for (std::size_t n = 0; n < source.size(); ++n) {
    check(at < rows.size(), "a source line without its listing row");
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%3zu ", n + 1);
    const std::string_view row = rows[at++];
    check(row.substr(0, std::string_view(prefix).size()) == prefix, "row prefix");
    // The size test must come first: it keeps the subtraction from wrapping and stops the echo
    // from overlapping the number prefix.
    check(row.size() >= std::string_view(prefix).size() + source[n].size() &&
              row.substr(row.size() - source[n].size()) == source[n],
          "source echo");
    if (at < rows.size() && rows[at].substr(0, kErrorLead.size()) == kErrorLead) {
      check(rows[at].size() > kErrorLead.size(), "empty error message in the list");
      ++errorLines;
      ++at;
    }
  }
  check(errorLines == a.errorCount, "error lines in the list differ from the error count");
  // The trailer: empty line, rule, labels, empty, rule, segments, empty, rule, summary.
  check(at < rows.size() && rows[at].empty(), "trailer: leading empty line");
  // Guards the indexing below. The closing rows are addressed from the back, so the label and
  // segment parts between may vary in length.
  check(rows.size() >= at + 9, "trailer too short");
  check(rows[at + 1] == kRule && rows[at + 2] == "Labels:", "trailer: labels heading");
  check(rows[rows.size() - 3] == kRule, "trailer: last rule");
  check(rows[rows.size() - 2] == memoryLine(a.locationCounter), "trailer: memory line");
  check(rows.back() == "Errors: " + std::to_string(a.errorCount), "trailer: errors line");
}

// Everything before the two summary lines must be an error line, so the error count follows from
// the number of lines.
void checkConsole(const nimtor::Assembly& a) {
  const std::vector<std::string_view> lines = linesOf(a.console, "\n");
  check(lines.size() >= 2, "console summary missing");
  const std::size_t errors = lines.size() - 2;
  check(static_cast<std::int64_t>(errors) == a.errorCount, "console error lines vs count");
  long long previous = 0;
  for (std::size_t i = 0; i < errors; ++i) {
    const std::string_view line = lines[i];
    check(line.substr(0, 5) == "line ", "console error line start");
    const std::size_t colon = line.find(" error: ");
    check(colon != std::string_view::npos && colon > 5, "console error line shape");
    const long long number = std::atoll(std::string(line.substr(5, colon - 5)).c_str());
    // Strictly rising numbers allow one error per source line. As previous starts at 0 and atoll
    // gives 0 for text without a number, such text fails here too.
    check(number > previous, "console error lines out of order");
    previous = number;
    check(line.size() > colon + 8, "console error line without a message");
  }
  check(lines[errors] == memoryLine(a.locationCounter), "console memory line");
  check(lines[errors + 1] == "Errors: " + std::to_string(a.errorCount), "console errors line");
}

// The image is 12 rows of 16 bytes, 96 words in all, with the high byte of each word first and a
// space after every byte, the last included. Row 1, column 3 is the low byte of word 9.
void checkObject(const nimtor::Assembly& a) {
  const std::vector<std::string_view> lines = linesOf(a.object, "\r\n");
  check(lines.size() >= 12, "object file: fewer than 12 rows");
  for (std::size_t r = 0; r < 12; ++r) {
    std::string expected;
    for (std::size_t c = 0; c < 16; ++c)
      expected += hex2(c % 2 == 0 ? a.program.words[8 * r + c / 2] >> 8
                                  : a.program.words[8 * r + c / 2] & 0xFF) +
                  " ";
    check(lines[r] == expected, "object file: image row");
  }
  for (std::size_t i = 12; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    check(line.substr(0, 2) == "@ ", "object file: segment line start");
    // The search starts at 2 to pass the space after "@"; in "@ 0A x" it finds 4, leaving "0A" as
    // the address.
    const std::size_t space = line.find(' ', 2);
    check(space != std::string_view::npos && isHex(line.substr(2, space - 2)),
          "object file: segment address");
  }
}

void checkBinary(const nimtor::Assembly& a) {
  // Three lines of 8 digits and 96 of 16, each with a line feed: 3 × 9 + 96 × 17 = 1659.
  check(a.binary.size() == 1659, "binary file: size");
  check(a.binary.find('\r') == std::string::npos, "binary file: a CR");
  const std::vector<std::string_view> lines = linesOf(a.binary, "\n");
  check(lines.size() == 99, "binary file: line count");
  for (std::size_t i = 0; i < 3; ++i)
    check(lines[i].size() == 8 && lines[i].find_first_not_of("01") == std::string_view::npos,
          "binary file: segment line");
  for (std::size_t w = 0; w < 96; ++w)
    check(lines[3 + w] == bits(a.program.words[w], 16), "binary file: word line");
}

}  // namespace

// The checks hold views into the input and into the Assembly, both of which live until the return.
// The counters are tested for sign before the summaries are compared with them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const nimtor::Assembly a = nimtor::assembleText(source);
  check(a.locationCounter >= 0, "negative location counter");
  check(a.errorCount >= 0, "negative error count");
  checkListing(a, sourceLines(source));
  checkConsole(a);
  checkObject(a);
  checkBinary(a);
  return 0;
}
