// The report's texts. Counts agree with their nouns ("1 word", "2 words"); seconds are
// written as the source's comments write them.
#include "compose/report.hpp"

#include <sstream>

#include "runtime/json.hpp"
#include "sim/simulator.hpp"

namespace nimtor::compose {

namespace {

// ["led1","aux"], as the levels file names the outputs.
Json outputNames(Outputs outputs) {
  Json names = Json::array();
  // Walking the bits upwards lists the names in output order, whatever order the outputs were
  // gathered in; an empty mask gives an empty array, not null.
  for (std::size_t o = 0; o < kOutputs; ++o)
    if ((outputs >> o & 1) != 0) names.push_back(sim::kOutputNames[o]);
  return names;
}

}  // namespace

std::string composedBy(std::string_view light, std::string_view version) {
  // The views are turned into strings first because operator+ does not join a string and a
  // string_view.
  return std::string(light) + ", composed by nimtor-compose " + std::string(version);
}

std::string textReport(std::string_view name, std::string_view output, const Composition& c) {
  std::ostringstream out;
  // The noun is chosen for exactly 1, so a count of 0 reads "0 words".
  out << name << ": " << c.words << (c.words == 1 ? " word" : " words") << " of 96";
  if (!output.empty()) out << ", written to " << output;
  out << "\n";
  for (std::size_t e = 0; e < c.engines.size(); ++e) {
    out << "engine " << e + 1 << ": " << outputsText(c.engines[e].outputs) << ", " << c.engines[e].words
        << (c.engines[e].words == 1 ? " word\n" : " words\n");
  }
  out << "checked on the simulator, every tick from 0 to " << secondsText(c.checked) << " s: ";
  if (c.largest == 0) {
    out << "the light exactly\n";
  } else {
    // c.output is the index of one output while outputsText takes a mask, hence the shift: index 2
    // becomes mask 4, which reads "LED 3".
    out << "at most " << c.largest << (c.largest == 1 ? " level" : " levels") << " off ("
        << outputsText(static_cast<Outputs>(1u << c.output)) << " at " << secondsText(c.at) << " s), tolerance "
        << c.tolerance << "\n";
  }
  for (const Steep& s : c.steep) {
    // The stretch is given in ticks as well as seconds because secondsText rounds to four
    // decimals, and a tick is only about 0.0005 s.
    out << "steeper than a ramp: " << outputsText(s.outputs) << " from " << secondsText(s.from) << " to "
        << secondsText(s.to) << " s, " << s.levels << " levels in " << s.to - s.from << " ticks (line " << s.line
        << "): drawn with set_pwm steps\n";
  }
  return out.str();
}

std::string jsonReport(std::string_view input, std::string_view output, const Composition& c) {
  // Errors make the output null whatever name was passed in. Both arms are spelled as Json because
  // a conditional needs one common type.
  Json report = {{"input", input}, {"output", c.errors.empty() ? Json(output) : Json(nullptr)}, {"tolerance", c.tolerance}};
  // With errors there is no composition to describe, so words, engines, largestDifference,
  // checkedTicks and steep are left out altogether; a reader must test for errors before using
  // them.
  if (c.errors.empty()) {
    report["words"] = c.words;
    Json engines = Json::array();
    for (std::size_t e = 0; e < c.engines.size(); ++e)
      engines.push_back({{"engine", e + 1}, {"outputs", outputNames(c.engines[e].outputs)}, {"words", c.engines[e].words}});
    report["engines"] = std::move(engines);
    Json largest = {{"levels", c.largest}};
    // An exact result has no worst place, so output and tick appear only beside a difference above
    // 0.
    if (c.largest > 0) {
      largest["output"] = sim::kOutputNames[c.output];
      largest["tick"] = c.at;
    }
    report["largestDifference"] = std::move(largest);
    report["checkedTicks"] = c.checked;
    Json steep = Json::array();
    for (const Steep& st : c.steep)
      steep.push_back({{"outputs", outputNames(st.outputs)},
                       {"fromTick", st.from},
                       {"toTick", st.to},
                       {"levels", st.levels},
                       {"line", st.line}});
    report["steep"] = std::move(steep);
  }
  Json errors = Json::array();
  // The errors key is written in either case, as an empty array on success, so readers can rely on
  // it.
  for (const Diagnostic& e : c.errors) errors.push_back({{"line", e.line}, {"column", e.column}, {"message", e.message}});
  report["errors"] = std::move(errors);
  return dumpJson(report) + "\n";
}

std::string errorLines(std::string_view name, const std::vector<Diagnostic>& errors) {
  std::string text;
  for (const Diagnostic& d : errors) {
    text += name;
    if (d.line > 0) text += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
    text += ": error: " + d.message + "\n";
  }
  return text;
}

}  // namespace nimtor::compose
