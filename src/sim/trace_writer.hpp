// The trace: every statement run, one aligned line each, with the tick, the engine, the
// statement's address and word, the statement as the disassembler reads it, and the
// engine's PWM and variables after it. Labels name the address a statement goes to,
// counted from the running engine's start, wherever that lies.
#pragma once

#include <ostream>

#include "sim/simulator.hpp"

namespace nimtor::sim {

class TraceWriter : public Observer {
 public:
  explicit TraceWriter(std::ostream& out);  // writes the heading line
  void statement(const StatementRun& run) override;
  bool wantsState() const override { return false; }

 private:
  std::ostream& out_;
};

}  // namespace nimtor::sim
