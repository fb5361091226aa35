// The outputs file: a header, the levels after tick 0, then one row for each tick after
// which some output changed, with the levels after that tick. Lines end in LF alone, so
// the stream must not translate line ends. Rows reach the stream in blocks of 256 KiB, the
// last one when the run has finished (or the writer is destroyed).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "sim/simulator.hpp"

namespace nimtor::sim {

class OutputCsv : public Observer {
 public:
  explicit OutputCsv(std::ostream& out);  // writes the header
  ~OutputCsv() override;                  // writes what finished() has not
  OutputCsv(const OutputCsv&) = delete;
  OutputCsv& operator=(const OutputCsv&) = delete;
  void outputs(std::int64_t tick, const Levels& levels) override;
  void finished(const RunResult& result) override;  // writes the last block
  bool wantsState() const override { return false; }

 private:
  char* spellTick(std::int64_t tick, char* row);
  void flush();

  std::ostream& out_;
  std::array<char, 20> tickText_{};  // the last row's tick in decimal
  std::size_t tickSize_ = 0;
  std::int64_t tick_ = 0;
  std::string block_;     // of a fixed size: a block and room for one more row
  std::size_t used_ = 0;  // bytes of block_ not yet written
};

}  // namespace nimtor::sim
