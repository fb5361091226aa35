// The light panel's calls. The texts are the library's own (compose/report.hpp), so the
// page says what nimtor-compose says; the target rows are the tracks the check compares
// with, merged into rows as the simulator's outputs file gives a run.
#include "api/compose_api.hpp"

#include <algorithm>
#include <span>

#include "compose/composer.hpp"
#include "compose/keyframes.hpp"
#include "compose/levels.hpp"
#include "compose/report.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"

namespace nimtor::api {

namespace {

// The bytes of the word each fault points at: up to a separator, a comment or the line's end.
Json errorsJson(std::string_view text, std::span<const compose::Diagnostic> errors) {
  // Line n starts at starts[n - 1]: "ab\ncd" gives 0 and 3. A newline at the very end adds an
  // empty last line.
  std::vector<std::size_t> starts = {0};  // of each line
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  Json list = Json::array();
  for (const compose::Diagnostic& e : errors) {
    // The length stays 0 for a fault without a place in the text, or one past its line's end.
    std::size_t length = 0;
    if (e.line > 0 && static_cast<std::size_t>(e.line) <= starts.size() && e.column > 0) {
      const std::size_t start = starts[static_cast<std::size_t>(e.line) - 1];
      // On a last line without a newline, find gives npos and substr stops at the text's end.
      std::string_view line = text.substr(start, text.find('\n', start) - start);
      if (e.column - 1 < line.size()) {
        line.remove_prefix(e.column - 1);
        // In "0.15 25x ; up" a fault at column 6 leaves "25x ; up" and gets length 3. Without a
        // separator the minimum picks the rest of the line.
        length = std::min(line.find_first_of(" \t,\r;"), line.size());
      }
    }
    list.push_back({{"line", e.line}, {"column", e.column}, {"length", length}, {"message", e.message}});
  }
  return list;
}

}  // namespace

LightReading readLight(std::string_view text, std::string_view name, std::int64_t until, std::size_t maxRows,
                       std::size_t maxErrors) {
  LightReading reading;
  auto read = compose::isLevels(text) ? compose::readLevels(text, {}) : compose::readKeyframes(text);
  Json outputs = Json::array();
  Json cut = nullptr;
  std::vector<compose::Diagnostic> errors;
  if (auto* faults = std::get_if<std::vector<compose::Diagnostic>>(&read)) {
    errors = std::move(*faults);
  } else {
    const compose::Light& light = std::get<compose::Light>(read);
    // Runs parallel to cursors: cursor i drives output named[i], as outputs without a track are
    // skipped and keep level 0.
    std::vector<std::size_t> named;
    std::vector<compose::TrackCursor> cursors;
    sim::Levels row{};
    for (std::size_t o = 0; o < compose::kOutputs; ++o) {
      if (!light.tracks[o]) continue;
      named.push_back(o);
      outputs.push_back(o);
      cursors.emplace_back(*light.tracks[o], until);
      row[o] = static_cast<std::uint8_t>(cursors.back().level());
    }
    reading.ticks.push_back(0);
    reading.levels.push_back(row);
    for (;;) {
      // One past the end stands for no further change, so the loop also ends at once for a light
      // without tracks.
      compose::Tick next = until + 1;
      for (const compose::TrackCursor& c : cursors) next = std::min(next, c.next());
      if (next > until) break;
      // Tested after a further change has been found, so cutAt stays null when the rows fill the
      // limit exactly and nothing is left out.
      if (reading.ticks.size() >= maxRows) {
        cut = next;
        break;
      }
      // Cursors due at the same tick advance together and make one row; the others keep their
      // level. With changes at 5, 5 and 9, the rows fall at ticks 5 and 9.
      for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i].next() != next) continue;
        cursors[i].advance();
        row[named[i]] = static_cast<std::uint8_t>(cursors[i].level());
      }
      reading.ticks.push_back(next);
      reading.levels.push_back(row);
    }
  }
  // Cuts the list but not the count: of 30 faults with a limit of 10, ten are given and errorCount
  // is 30.
  const std::span<const compose::Diagnostic> shown(errors.data(), std::min(errors.size(), maxErrors));
  const Json json = {{"errors", errorsJson(text, shown)},
                     {"errorCount", errors.size()},
                     {"errorText", compose::errorLines(name, {shown.begin(), shown.end()})},
                     {"outputs", outputs},
                     {"cutAt", cut}};
  reading.json = dumpJson(json) + "\n";
  return reading;
}

ComposedLight composeLight(std::string_view text, std::string_view name, std::optional<int> tolerance) {
  compose::ComposeOptions options;
  options.tolerance = tolerance;
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept; "lights/a.light" gives
  // "a.light".
  options.header = {compose::composedBy(name.substr(name.find_last_of('/') + 1), NIMTOR_VERSION)};
  compose::Composition c = compose::compose(text, options);
  ComposedLight out;
  out.report = compose::jsonReport(name, changeFileExt(name, ".src"), c);
  out.text = c.errors.empty() ? compose::textReport(name, "", c) : compose::errorLines(name, c.errors);
  out.errors = dumpJson(errorsJson(text, c.errors)) + "\n";
  // Moved out last, because the reports above still read the composition.
  out.source = std::move(c.source);
  return out;
}

}  // namespace nimtor::api
