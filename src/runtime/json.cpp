/*
 * Turns JSON values into text, whole or one array item per line.
 */
#include "runtime/json.hpp"

namespace nimtor {

std::string dumpJson(const Json& value) {
  // Indent -1 keeps the dump on one line.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonLines(const Json& array) {
  std::string out = "[";
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i != 0) out += ",\n";
    out += dumpJson(array[i]);
  }
  return out + "]";
}

}  // namespace nimtor
