// Reading a levels file. Rows are checked as they come (eleven whole numbers, ticks going
// forward from 0, levels up to 255); the first fault ends the reading, as a file of a
// million rows would otherwise give a million messages.
#include "compose/levels.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace nimtor::compose {

namespace {

using Row = std::array<std::uint8_t, kOutputs>;  // a million rows are common

// Carries no line number, as the helpers see one row only; readLevels() adds it.
struct Fault {
  std::size_t column;
  std::string message;
};

// Field `i` of a row read into `value`; a message when it is no whole number in range.
std::optional<Fault> field(std::string_view text, std::size_t column, std::int64_t limit,
                           std::string_view what, std::int64_t& value) {
  // Eighteen digits fit in 64 bits, so the sum below cannot overflow. Longer texts get the same
  // message as non-digits, and leading zeros count towards the length.
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return Fault{column, std::string(what) + " \"" + std::string(text) + "\" is no whole number"};
  }
  value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > limit) {
    return Fault{column, std::string(what) + " " + std::string(text) + " out of range: 0 to " +
                             std::to_string(limit)};
  }
  return std::nullopt;
}

// On a fault, tick and levels may be partly filled, so the caller must not use them.
std::optional<Fault> readRow(std::string_view line, Tick& tick, Row& levels) {
  std::size_t at = 0;
  for (std::size_t i = 0; i <= kOutputs; ++i) {
    const std::size_t comma = line.find(',', at);
    const bool last = i == kOutputs;
    // A comma must follow every field but the last. One test thus catches both a row that is too
    // short (no comma where one is due) and one too long (a comma after the eleventh number).
    if (last != (comma == std::string_view::npos))
      return Fault{1, "a row has 11 numbers: the tick, then the levels of led1 to led9 and aux"};
    const std::string_view text = line.substr(at, last ? std::string_view::npos : comma - at);
    std::int64_t value = 0;
    const std::optional<Fault> fault =
        i == 0 ? field(text, at + 1, kLongestLight, "tick", value) : field(text, at + 1, 255, "level", value);
    if (fault) return fault;
    if (i == 0) {
      tick = value;
    } else {
      levels[i - 1] = static_cast<std::uint8_t>(value);
    }
    at = comma + 1;
  }
  return std::nullopt;
}

std::vector<Diagnostic> fault(std::int64_t line, std::size_t column, std::string message) {
  return {Diagnostic{line, column, std::move(message)}};
}

}  // namespace

// Looks at the first five bytes only, so a header that goes wrong further on still counts as a
// levels file here and is refused by readLevels(), which compares the whole line.
bool isLevels(std::string_view text) {
  return text.substr(0, 5) == "tick,";
}

std::variant<Light, std::vector<Diagnostic>> readLevels(std::string_view text,
                                                         const LevelsOptions& options) {
  std::vector<Tick> ticks;
  std::vector<Row> rows;
  std::vector<std::int64_t> lines;
  std::int64_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    // Without this, a CR LF ending would spoil the header comparison and the last level of each
    // row.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      if (line != kLevelsHeader)
        return fault(1, 1, "a levels file starts with the line " + std::string(kLevelsHeader));
      continue;
    }
    // Blank lines are skipped but counted, so later messages keep the right line number.
    if (line.empty()) continue;
    Tick tick = 0;
    Row levels{};
    if (const std::optional<Fault> f = readRow(line, tick, levels)) return fault(number, f->column, f->message);
    if (ticks.empty() && tick != 0) return fault(number, 1, "the first row is at tick 0");
    // Ticks must strictly rise: the searches below walk the rows forward and stop at the first
    // tick past the one they want.
    if (!ticks.empty() && tick <= ticks.back()) {
      return fault(number, 1, "tick " + std::to_string(tick) + " does not come after the row before (tick " +
                                  std::to_string(ticks.back()) + ")");
    }
    ticks.push_back(tick);
    rows.push_back(levels);
    lines.push_back(number);
  }
  if (number == 0) return fault(1, 1, "a levels file starts with the line " + std::string(kLevelsHeader));
  if (rows.empty()) return fault(number, 1, "no rows: the first row is at tick 0");

  const std::optional<Tick> period = options.period;
  const Tick until = period ? *period : options.until.value_or(ticks.back());
  if (period && *period <= 0) return fault(0, 0, "a period is at least one tick");
  if (!period && until + kSecond > kLongestLight) return fault(0, 0, "the light lasts longer than 1000000 s");

  Light light;
  light.keyframes = false;
  std::size_t used = 0;  // the rows before the play's end
  while (used < rows.size() && ticks[used] < until) ++used;
  for (std::size_t o = 0; o < kOutputs; ++o) {
    Track track;
    track.period = until;
    track.plays = period ? 0 : 1;
    for (std::size_t r = 0; r < used; ++r) {
      // Only changes are kept: levels 5, 5, 7 at ticks 0, 1, 2 give entries at 0 and 2.
      if (track.play.empty() || track.play.back().level != rows[r][o]) track.play.push_back({ticks[r], rows[r][o]});
    }
    if (period) {
      // After a whole period a loop is back at its first row.
      track.end = rows[0][o];
    } else {
      // The level at `until`: the last row at or before it.
      const std::size_t last = used < rows.size() && ticks[used] == until ? used : used - 1;
      track.end = rows[last][o];
    }
    if (track.period == 0) track.play.clear();
    light.tracks[o] = std::move(track);
  }
  if (period) {
    // The rows from the second period on must repeat the first: the two curves are
    // compared wherever either changes.
    for (std::size_t o = 0; o < kOutputs; ++o) {
      // The cursor plays the track just built, looped, up to the last row's tick. Within the first
      // period it matches the rows by construction, so a difference can only show later.
      TrackCursor loop(*light.tracks[o], ticks.back());
      std::size_t r = 0;
      for (Tick at = 0; at <= ticks.back();) {
        while (r + 1 < rows.size() && ticks[r + 1] <= at) ++r;
        while (loop.next() <= at) loop.advance();
        if (loop.level() != rows[r][o]) {
          return fault(lines[r], 1,
                       "the levels from tick " + std::to_string(at) + " differ from those one period (" +
                           std::to_string(*period) + " ticks) before: the rows are no loop of that period");
        }
        // Jumps to the next change in the loop or the next row, whichever is earlier, as both
        // levels are constant between. After the last row the second bound is one past its tick,
        // which ends the loop.
        at = std::min(loop.next(), r + 1 < rows.size() ? ticks[r + 1] : ticks.back() + 1);
      }
    }
  }
  // Moved only now, because the loop check still reads both lists.
  light.rowTicks = std::move(ticks);
  light.rowLines = std::move(lines);
  return light;
}

}  // namespace nimtor::compose
