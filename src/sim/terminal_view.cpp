/*
 * Prints a recorded run as text, row by row, straight to the stream. writeTerminalView settles one
 * tick span and one column count and gives both to the recording's averaging and to writeAxis, so
 * the ruler lines up with the lanes above it. Lanes and ruler share the same left margin and frame
 * characters, and glyph turns each column's mean into one character. No state is kept between
 * calls.
 */
#include "sim/terminal_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/text.hpp"
#include "sim/run_text.hpp"

namespace nimtor::sim {

namespace {

constexpr std::array<std::string_view, 10> kAscii = {" ", ".", ":", "-", "=",
                                                     "+", "*", "#", "%", "@"};
constexpr std::array<std::string_view, 9> kBlocks = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr std::size_t kNameWidth = 6;  // "LED 1 "

// Zero has the blank to itself, and the levels above it share the remaining characters evenly. In
// ASCII a mean of 128 gives 128 * 9 / 256 = 4.5, cut to shade 4, which is "+"; 255 gives shade 8,
// "@".
std::string_view glyph(double mean, bool unicode) {
  if (mean <= 0) return " ";
  const std::size_t shades = unicode ? kBlocks.size() - 1 : kAscii.size() - 1;
  const auto shade =
      std::min(shades - 1, static_cast<std::size_t>(mean * static_cast<double>(shades) / 256));
  return unicode ? kBlocks[1 + shade] : kAscii[1 + shade];
}

// Counts bytes, not characters, so it suits ASCII text; a lane is padded before its block
// characters, which take several bytes each, are added. Longer text is left uncut.
void pad(std::string& line, std::size_t width) {
  if (line.size() < width) line.append(width - line.size(), ' ');
}

// Seconds with up to four decimals, for a column's width.
std::string approximateSeconds(double seconds) {
  return decimalText(static_cast<std::int64_t>(std::llround(seconds * 10000)), 4);
}

// The ruler and its labels under the lanes.
void writeAxis(std::ostream& out, std::int64_t span, std::size_t columns) {
  const double spanSeconds = static_cast<double>(span) / kTicksPerSecond;
  std::string ruler(kNameWidth, ' ');
  ruler += '+';
  ruler.append(columns, '-');
  ruler += '+';
  std::string labels(kNameWidth, ' ');
  const std::vector<AxisMark> marks =
      axisMarks(spanSeconds, static_cast<int>(std::max<std::size_t>(columns / 10, 3)));
  std::size_t placed = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // From the left frame at 0 to the right frame at the end of the run.
    const double share = spanSeconds > 0 ? marks[i].seconds / spanSeconds : 0;
    // The two frame marks stand columns + 1 apart. With 72 columns, share 0 gives index 6 and
    // share 1 gives 79, the last character of the ruler.
    const std::size_t at = kNameWidth + static_cast<std::size_t>(
                                            std::llround(share * static_cast<double>(columns + 1)));
    ruler[at] = '+';
    // The first label always goes in, as its position may equal the margin's length. Later ones
    // need at least one blank before them; a skipped label still keeps its "+" on the ruler.
    if (placed > 0 && at <= labels.size()) continue;  // no room for this label
    pad(labels, at);
    labels += marks[i].label;
    placed = i + 1;
  }
  labels += " s";
  out << ruler << '\n' << labels << '\n';
}

}  // namespace

void writeTerminalView(std::ostream& out, const Recording& recording, const ViewOptions& options) {
  const RunResult& result = recording.result;
  // At least one tick, so that a run ending at tick 0 does not divide by zero below.
  const std::int64_t span = std::max<std::int64_t>(result.lastTick, 1);
  const std::size_t columns = std::max<std::size_t>(options.columns, 10);
  if (!options.title.empty()) out << options.title << '\n';
  std::string shades;
  if (options.unicode) {
    for (std::string_view g : kBlocks) shades += g;
  } else {
    for (std::string_view g : kAscii) shades += g;
  }
  out << "Brightness from 0 to " << secondsText(result.lastTick, 4) << " s (a column is "
      << approximateSeconds(static_cast<double>(span) / kTicksPerSecond /
                            static_cast<double>(columns))
      << " s; \"" << shades << "\" is 0 to 255)\n\n";

  bool any = false;
  for (std::size_t o = 0; o < kOutputCount; ++o) {
    if (!recording.lit(o)) continue;
    any = true;
    std::string line = laneName(o);
    pad(line, kNameWidth);
    line += '|';
    for (const ColumnLevel& c : recording.columns(o, span, columns))
      line += glyph(c.mean, options.unicode);
    line += '|';
    out << line << '\n';
  }
  if (!any) out << "(no output lit)\n";
  writeAxis(out, span, columns);

  out << "\nEvents\n";
  if (recording.events.empty()) out << "  none\n";
  for (std::size_t i = 0; i < recording.events.size() && i < options.maxEvents; ++i) {
    const Event& e = recording.events[i];
    std::string line = secondsText(e.tick, 4) + " s";
    // Right-aligns the time in 14 characters. The engine part then takes 12, as blanks when the
    // event has no engine, so the event names line up for one-digit engine numbers.
    line.insert(0, line.size() < 14 ? 14 - line.size() : 0, ' ');
    line += e.engine > 0 ? "  engine " + std::to_string(e.engine) + "  " : std::string(12, ' ');
    line += eventName(e.kind);
    if (e.address) {
      pad(line, 42);
      line += "at " + intToHex(*e.address, 2);
    }
    out << line << '\n';
  }
  if (recording.events.size() > options.maxEvents)
    out << "  and " << recording.events.size() - options.maxEvents << " more\n";

  out << "\nEngines\n";
  if (result.engines.empty()) out << "  none: the program has no segment\n";
  for (std::size_t k = 0; k < result.engines.size(); ++k) {
    const EngineEnding& e = result.engines[k];
    out << "  engine " << k + 1 << ": " << endingText(e);
    // An engine still running or waiting has not ended, so no end time is given.
    if (e.ending != Ending::Running && e.ending != Ending::WaitingForTriggers)
      out << ", " << secondsText(e.tick, 4) << " s";
    out << '\n';
  }
  out << "Run: " << runEndText(result) << '\n';
}

}  // namespace nimtor::sim
