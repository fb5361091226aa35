// The events file: a header, then one row per event in the order they happen, with the
// address as at least two upper-case hexadecimal digits (empty for a deadlock). Lines end
// in LF alone, so the stream must not translate line ends.
#pragma once

#include <ostream>

#include "sim/simulator.hpp"

namespace nimtor::sim {

class EventCsv : public Observer {
 public:
  explicit EventCsv(std::ostream& out);  // writes the header
  void event(const Event& event) override;
  bool wantsState() const override { return false; }

 private:
  std::ostream& out_;
};

}  // namespace nimtor::sim
