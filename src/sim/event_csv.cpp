/*
 * Writes the header on construction, then one comma-separated row per event, each put together in
 * a string and sent to the stream in one piece.
 */
#include "sim/event_csv.hpp"

#include <string>

#include "runtime/text.hpp"

namespace nimtor::sim {

EventCsv::EventCsv(std::ostream& out) : out_(out) {
  out_ << "tick,engine,event,address\n";
}

void EventCsv::event(const Event& event) {
  std::string row = std::to_string(event.tick);
  row += ',';
  row += std::to_string(event.engine);
  row += ',';
  row += eventName(event.kind);
  row += ',';
  if (event.address) row += intToHex(*event.address, 2);
  row += '\n';
  out_ << row;
}

}  // namespace nimtor::sim
