// Values of a tick are collected and written when a later tick (or the end) comes, so
// that an output change and a state change of the same tick share one time stamp, and
// the values after tick 0 form the $dumpvars block. A program counter outside 0..255
// (an engine started outside the memory) shows as unknown.
#include "sim/vcd_writer.hpp"

#include <algorithm>

namespace nimtor::sim {

namespace {

constexpr std::size_t kSharedFirst = kOutputCount;      // rc, rd
constexpr std::size_t kEngineFirst = kOutputCount + 2;  // then 4 per engine
constexpr std::size_t kPerEngine = 4;                   // pc, pwm, ra, rb
constexpr int kWidth = 8;

std::string value(std::int64_t v) {
  if (v < 0 || v > 255) return "bx";
  std::string bits;
  for (int bit = kWidth - 1; bit >= 0; --bit) {
    const bool one = ((v >> bit) & 1) != 0;
    if (one || !bits.empty() || bit == 0) bits += one ? '1' : '0';
  }
  return "b" + bits;
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, std::size_t engines, std::string_view date,
                     std::string_view version)
    : out_(out), signals_(kEngineFirst + kPerEngine * std::min(engines, kMaxEngines)) {
  // Identifiers are single letters, A to X: no '$' or '#' that a reader might take for a
  // keyword or a time.
  for (std::size_t i = 0; i < signals_.size(); ++i)
    signals_[i].id = std::string(1, static_cast<char>('A' + i));
  std::string header = "$date\n  " + std::string(date) + "\n$end\n$version\n  " +
                       std::string(version) + "\n$end\n$comment\n" +
                       "  One tick of the LED engines (1/2048 s) is 488281250 ps.\n$end\n" +
                       "$timescale 1ps $end\n$scope module kx9016 $end\n";
  const auto var = [&](std::string_view kind, std::size_t index, std::string_view name) {
    header += "$var " + std::string(kind) + " 8 " + signals_[index].id + " " + std::string(name) +
              " $end\n";
  };
  for (std::size_t o = 0; o < kOutputCount; ++o) var("wire", o, kOutputNames[o]);
  var("reg", kSharedFirst, "rc");
  var("reg", kSharedFirst + 1, "rd");
  for (std::size_t k = 0; k * kPerEngine + kEngineFirst < signals_.size(); ++k) {
    header += "$scope module engine" + std::to_string(k + 1) + " $end\n";
    const std::size_t first = kEngineFirst + k * kPerEngine;
    var("reg", first, "pc");
    var("reg", first + 1, "pwm");
    var("reg", first + 2, "ra");
    var("reg", first + 3, "rb");
    header += "$upscope $end\n";
  }
  header += "$upscope $end\n$enddefinitions $end\n";
  out_ << header;
}

void VcdWriter::at(std::int64_t tick) {
  if (tick != pendingTick_ && pendingTick_ >= 0) flush();
  pendingTick_ = tick;
}

void VcdWriter::outputs(std::int64_t tick, const Levels& levels) {
  at(tick);
  for (std::size_t o = 0; o < kOutputCount; ++o) signals_[o].value = levels[o];
}

void VcdWriter::state(const Snapshot& snapshot) {
  at(snapshot.tick);
  signals_[kSharedFirst].value = snapshot.rc;
  signals_[kSharedFirst + 1].value = snapshot.rd;
  for (std::size_t k = 0; k < snapshot.engines.size(); ++k) {
    const std::size_t first = kEngineFirst + k * kPerEngine;
    if (first + kPerEngine > signals_.size()) break;
    const EngineView& e = snapshot.engines[k];
    signals_[first].value = e.pc;
    signals_[first + 1].value = e.pwm;
    signals_[first + 2].value = e.ra;
    signals_[first + 3].value = e.rb;
  }
}

void VcdWriter::flush() {
  std::string text;
  if (writtenTick_ < 0) {
    text = "#0\n$dumpvars\n";
    for (Signal& s : signals_) {
      text += value(s.value) + " " + s.id + "\n";
      s.written = s.value;
    }
    text += "$end\n";
  } else {
    for (Signal& s : signals_) {
      if (s.value == s.written) continue;
      if (text.empty()) text = "#" + std::to_string(pendingTick_ * kPicosecondsPerTick) + "\n";
      text += value(s.value) + " " + s.id + "\n";
      s.written = s.value;
    }
    if (text.empty()) return;
  }
  writtenTick_ = pendingTick_;
  out_ << text;
}

void VcdWriter::finished(const RunResult& result) {
  if (pendingTick_ >= 0) flush();
  pendingTick_ = -1;
  // A closing time stamp, so that viewers show the run to its last tick.
  if (result.lastTick > writtenTick_)
    out_ << "#" << std::to_string(result.lastTick * kPicosecondsPerTick) << "\n";
}

}  // namespace nimtor::sim
