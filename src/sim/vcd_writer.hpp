// A Value Change Dump of a run, for waveform viewers: every output, each engine's program
// counter, PWM, ra and rb, and the shared rc and rd, all 8 bits wide. The time unit is
// 1 ps, so a tick of 1/2048 s is exactly 488281250 units and viewers show real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::sim {

inline constexpr std::int64_t kPicosecondsPerTick = 488281250;
static_assert(kPicosecondsPerTick * kTicksPerSecond == 1'000'000'000'000);

class VcdWriter : public Observer {
 public:
  // Writes the header for `engines` engines; `date` and `version` fill its fields.
  VcdWriter(std::ostream& out, std::size_t engines, std::string_view date,
            std::string_view version);
  void outputs(std::int64_t tick, const Levels& levels) override;
  void state(const Snapshot& snapshot) override;
  void finished(const RunResult& result) override;

 private:
  struct Signal {
    std::string id;
    std::int64_t value = 0;
    std::int64_t written = 0;
  };
  void at(std::int64_t tick);
  void flush();

  std::ostream& out_;
  std::vector<Signal> signals_;  // outputs, rc, rd, then pc, pwm, ra, rb of each engine
  std::int64_t pendingTick_ = -1;
  std::int64_t writtenTick_ = -1;
};

}  // namespace nimtor::sim
