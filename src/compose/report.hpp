// What a composition says about itself, as nimtor-compose prints it: the report lines, the
// JSON document of --json, and the errors as compilers print them. The page shows the same
// texts, so they are made here once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose/composer.hpp"
#include "compose/light.hpp"

namespace nimtor::compose {

// The source's first comment line: "heartbeat.light, composed by nimtor-compose 0.8.0".
std::string composedBy(std::string_view light, std::string_view version);

// The report lines; `output` names where the source went, or is empty when it goes to
// standard output.
std::string textReport(std::string_view name, std::string_view output, const Composition& c);

// The --json document: `input` as given, `output` the file written (null when nothing is).
std::string jsonReport(std::string_view input, std::string_view output, const Composition& c);

// "NAME:LINE:COLUMN: error: MESSAGE", a line each; a fault of the whole input has no place.
std::string errorLines(std::string_view name, const std::vector<Diagnostic>& errors);

}  // namespace nimtor::compose
