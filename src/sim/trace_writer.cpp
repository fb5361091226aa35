// Columns: tick (10, right), engine (3), address (4), word (4), statement (24, left),
// then pwm, ra, rb, rc, rd (4 each, right). The statement column fits the longest
// statement text, "ramp 3.85986328125, -255".
#include "sim/trace_writer.hpp"

#include <limits>
#include <optional>
#include <string>

#include "disasm/decoder.hpp"
#include "runtime/text.hpp"

namespace nimtor::sim {

namespace {

constexpr std::size_t kStatementWidth = 24;

void right(std::string& line, std::string_view text, std::size_t width) {
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

void left(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& out) : out_(out) {
  std::string line;
  right(line, "tick", 10);
  right(line, "eng", 4);
  right(line, "addr", 5);
  right(line, "word", 5);
  line += "  ";
  left(line, "statement", kStatementWidth);
  for (std::string_view name : {"pwm", "ra", "rb", "rc", "rd"}) right(line, name, 4);
  line += '\n';
  out_ << line;
}

void TraceWriter::statement(const StatementRun& run) {
  // A label may stand anywhere: the trace names the address the engine goes to.
  const Site site{run.address, run.start, std::numeric_limits<std::int32_t>::max()};
  const std::optional<Reading> reading = readAs(*run.form, run.word, site);
  std::string line;
  right(line, std::to_string(run.tick), 10);
  right(line, std::to_string(run.engine), 4);
  right(line, intToHex(run.address, 2), 5);
  right(line, intToHex(run.word, 4), 5);
  line += "  ";
  left(line, reading ? std::string_view(reading->text) : std::string_view("?"), kStatementWidth);
  right(line, std::to_string(run.pwm), 4);
  for (std::uint8_t value : run.variables) right(line, std::to_string(value), 4);
  line += '\n';
  out_ << line;
}

}  // namespace nimtor::sim
