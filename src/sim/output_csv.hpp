// The outputs file: a header, the levels after tick 0, then one row for each tick after
// which some output changed, with the levels after that tick. Lines end in LF alone, so
// the stream must not translate line ends.
#pragma once

#include <cstdint>
#include <ostream>

#include "sim/simulator.hpp"

namespace nimtor::sim {

class OutputCsv : public Observer {
 public:
  explicit OutputCsv(std::ostream& out);  // writes the header
  void outputs(std::int64_t tick, const Levels& levels) override;

 private:
  std::ostream& out_;
};

}  // namespace nimtor::sim
