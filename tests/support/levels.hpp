// A simulator observer that keeps every output's level after each tick a run changed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/simulator.hpp"

namespace nimtor::test {

class Levels : public sim::Observer {
 public:
  void outputs(std::int64_t tick, const sim::Levels& levels) override {
    rows_.push_back({tick, levels});
  }
  bool wantsState() const override { return false; }
  int at(std::size_t output, std::int64_t tick) const {
    int level = 0;
    for (const auto& [t, levels] : rows_)
      if (t <= tick) level = levels[output];
    return level;
  }

 private:
  std::vector<std::pair<std::int64_t, sim::Levels>> rows_;
};

}  // namespace nimtor::test
