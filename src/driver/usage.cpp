// A mistyped option answered with the one that was meant.
#include "driver/usage.hpp"

#include "runtime/spelling.hpp"

namespace nimtor {

std::string unknownOption(std::string_view written, std::string_view name,
                          const std::vector<std::string_view>& known) {
  std::string text = "unknown option " + std::string(written);
  ClosestSpelling closest(name);
  for (const std::string_view option : known) closest.consider(option);
  if (const std::optional<std::string_view> best = closest.best())
    (text += "; did you mean ") += std::string(*best) + "?";
  return text;
}

}  // namespace nimtor
