#include "driver/seconds.hpp"

#include <cstdlib>
#include <string>

#include "source/operands.hpp"

namespace nimtor {

std::optional<double> parseSecondsOption(std::string_view text, double most) {
  if (text.ends_with('s')) text.remove_suffix(1);
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
    return std::nullopt;
  if (const std::optional<ParsedTime> t = parseTime(text); !t || t->length != text.size())
    return std::nullopt;
  // The programs never set a locale, so the decimal point is '.'.
  const double seconds = std::strtod(std::string(text).c_str(), nullptr);
  if (!(seconds <= most)) return std::nullopt;
  return seconds;
}

}  // namespace nimtor
