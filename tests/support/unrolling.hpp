// A simulator observer that takes a repeating run's rounds as repeats and unrolls them
// into the rows and events they stand for, as the simulator's files would give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/simulator.hpp"

namespace nimtor::test {

class Unrolling : public sim::Observer {
 public:
  void outputs(std::int64_t tick, const sim::Levels& levels) override {
    rows_.push_back({tick, levels});
  }
  void event(const sim::Event& event) override { events_.push_back(event); }
  bool wantsState() const override { return false; }
  bool takesRepeats() const override { return true; }
  void repeat(std::int64_t from, std::int64_t period, std::int64_t times,
              std::size_t events) override {
    ++repeats;
    std::vector<std::pair<std::int64_t, sim::Levels>> round;
    for (const auto& row : rows_)
      if (row.first > from) round.push_back(row);
    const std::vector<sim::Event> roundEvents(events_.end() - static_cast<std::ptrdiff_t>(events),
                                              events_.end());
    for (std::int64_t k = 1; k <= times; ++k) {
      for (auto [tick, levels] : round) rows_.push_back({tick + k * period, levels});
      for (sim::Event e : roundEvents) {
        e.tick += k * period;
        events_.push_back(e);
      }
    }
  }

  // The outputs file and the events file.
  std::string csv() const {
    std::ostringstream out;
    {
      sim::OutputCsv writer(out);
      for (const auto& [tick, levels] : rows_) writer.outputs(tick, levels);
    }
    return out.str();
  }
  std::string eventsCsv() const {
    std::ostringstream out;
    sim::EventCsv writer(out);
    for (const sim::Event& e : events_) writer.event(e);
    return out.str();
  }

  int repeats = 0;  // calls of repeat()

 private:
  std::vector<std::pair<std::int64_t, sim::Levels>> rows_;
  std::vector<sim::Event> events_;
};

}  // namespace nimtor::test
