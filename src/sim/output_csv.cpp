// Rows are built in a string and written whole: a fast animation has a row per tick.
#include "sim/output_csv.hpp"

#include <string>

namespace nimtor::sim {

OutputCsv::OutputCsv(std::ostream& out) : out_(out) {
  std::string header = "tick";
  for (std::string_view name : kOutputNames) {
    header += ',';
    header += name;
  }
  header += '\n';
  out_ << header;
}

void OutputCsv::outputs(std::int64_t tick, const Levels& levels) {
  std::string row = std::to_string(tick);
  for (std::uint8_t level : levels) {
    row += ',';
    row += std::to_string(level);
  }
  row += '\n';
  out_ << row;
}

}  // namespace nimtor::sim
