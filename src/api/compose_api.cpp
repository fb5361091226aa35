// The light panel's calls. The texts are the library's own (compose/report.hpp), so the
// page says what nimtor-compose says; the target rows are the tracks the check compares
// with, merged into rows as the simulator's outputs file gives a run.
#include "api/compose_api.hpp"

#include <algorithm>

#include "compose/composer.hpp"
#include "compose/keyframes.hpp"
#include "compose/levels.hpp"
#include "compose/report.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"

namespace nimtor::api {

namespace {

// The bytes of the word a fault points at: up to a separator, a comment or the line's end.
std::size_t wordLength(std::string_view text, std::int64_t line, std::size_t column) {
  if (line <= 0 || column == 0) return 0;
  std::size_t start = 0;
  for (std::int64_t l = 1; l < line; ++l) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return 0;
    ++start;
  }
  std::string_view rest = text.substr(start, text.find('\n', start) - start);
  if (column - 1 >= rest.size()) return 0;
  rest.remove_prefix(column - 1);
  return std::min(rest.find_first_of(" \t,\r;"), rest.size());
}

Json errorsJson(std::string_view text, const std::vector<compose::Diagnostic>& errors) {
  Json list = Json::array();
  for (const compose::Diagnostic& e : errors)
    list.push_back({{"line", e.line},
                    {"column", e.column},
                    {"length", wordLength(text, e.line, e.column)},
                    {"message", e.message}});
  return list;
}

}  // namespace

LightReading readLight(std::string_view text, std::string_view name, std::int64_t until, std::size_t maxRows) {
  LightReading reading;
  auto read = compose::isLevels(text) ? compose::readLevels(text, {}) : compose::readKeyframes(text);
  Json outputs = Json::array();
  Json cut = nullptr;
  std::vector<compose::Diagnostic> errors;
  if (auto* faults = std::get_if<std::vector<compose::Diagnostic>>(&read)) {
    errors = std::move(*faults);
  } else {
    const compose::Light& light = std::get<compose::Light>(read);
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
      compose::Tick next = until + 1;
      for (const compose::TrackCursor& c : cursors) next = std::min(next, c.next());
      if (next > until) break;
      if (reading.ticks.size() >= maxRows) {
        cut = next;
        break;
      }
      for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (cursors[i].next() != next) continue;
        cursors[i].advance();
        row[named[i]] = static_cast<std::uint8_t>(cursors[i].level());
      }
      reading.ticks.push_back(next);
      reading.levels.push_back(row);
    }
  }
  const Json json = {{"errors", errorsJson(text, errors)},
                     {"errorText", compose::errorLines(name, errors)},
                     {"outputs", outputs},
                     {"cutAt", cut}};
  reading.json = dumpJson(json) + "\n";
  return reading;
}

ComposedLight composeLight(std::string_view text, std::string_view name, std::optional<int> tolerance) {
  compose::ComposeOptions options;
  options.tolerance = tolerance;
  options.header = {compose::composedBy(name.substr(name.find_last_of('/') + 1), NIMTOR_VERSION)};
  compose::Composition c = compose::compose(text, options);
  ComposedLight out;
  out.report = compose::jsonReport(name, changeFileExt(name, ".src"), c);
  out.text = c.errors.empty() ? compose::textReport(name, "", c) : compose::errorLines(name, c.errors);
  out.errors = dumpJson(errorsJson(text, c.errors)) + "\n";
  out.source = std::move(c.source);
  return out;
}

}  // namespace nimtor::api
