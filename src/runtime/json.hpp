// JSON for the documents tools read, through nlohmann-json: fields keep the order they are
// written in, and every text is valid UTF-8 whatever bytes a source or a file name holds.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace nimtor {

using Json = nlohmann::ordered_json;

// The value as one line of JSON; a byte that is not part of valid UTF-8 shows as U+FFFD.
std::string dumpJson(const Json& value);

// The items of an array, each on a line of its own ("[a,\nb]"), so that a long document
// still reads line by line.
std::string jsonLines(const Json& array);

}  // namespace nimtor
