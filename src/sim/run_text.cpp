// Times are written from whole ticks with integer arithmetic, so they are exact and do
// not depend on the locale.
#include "sim/run_text.hpp"

#include <cmath>

#include "runtime/text.hpp"

namespace nimtor::sim {

namespace {

std::int64_t power10(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

std::string decimalText(std::int64_t units, int decimals) {
  const std::int64_t scale = power10(decimals);
  std::string text = std::to_string(units / scale);
  std::string fraction = std::to_string(units % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string laneName(std::size_t output) {
  return output == kAuxOutput ? "aux" : "LED " + std::to_string(output + 1);
}

std::string secondsText(std::int64_t tick, int decimals) {
  const std::int64_t scale = power10(decimals);
  const bool negative = tick < 0;
  const std::int64_t magnitude = negative ? -tick : tick;
  const std::int64_t units = (magnitude * scale + kTicksPerSecond / 2) / kTicksPerSecond;
  std::string text = std::to_string(units / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(units % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += "." + fraction;
  }
  return negative ? "-" + text : text;
}

std::vector<AxisMark> axisMarks(double span, int most) {
  constexpr int kMantissas[] = {1, 2, 5};
  int mantissa = 5;
  int exponent = 9;
  bool found = false;
  for (int e = -4; e <= 9 && !found; ++e) {
    for (int m : kMantissas) {
      const double step = m * std::pow(10.0, e);
      if (std::floor(span / step) + 1 <= most) {
        mantissa = m;
        exponent = e;
        found = true;
        break;
      }
    }
  }
  const double step = mantissa * std::pow(10.0, exponent);
  std::vector<AxisMark> marks;
  for (std::int64_t i = 0; static_cast<double>(i) * step <= span * (1 + 1e-12); ++i) {
    const std::int64_t units = i * mantissa;
    const std::string label =
        exponent >= 0 ? std::to_string(units * power10(exponent)) : decimalText(units, -exponent);
    marks.push_back(AxisMark{static_cast<double>(i) * step, label});
  }
  return marks;
}

std::string endingText(const EngineEnding& e) {
  const std::string at = " at " + intToHex(e.address, 2);
  switch (e.ending) {
    case Ending::Running:
      return "still running" + at;
    case Ending::WaitingForTriggers:
      return "waiting for triggers" + at;
    case Ending::Ended:
      return "stopped by end" + at;
    case Ending::NoInstruction:
      return "stopped: no instruction" + at;
    case Ending::PastEnd:
      return "stopped: past the end of the memory" + at;
    case Ending::Spins:
      return "stopped: spins (" + std::to_string(kSpinLimit) + " statements in one tick)" + at;
  }
  return "";
}

std::string runEndText(const RunResult& result) {
  const std::string when = " at " + secondsText(result.lastTick, 4) + " s";
  switch (result.end) {
    case RunEnd::TimeUp:
      return "time ran out" + when;
    case RunEnd::AllStopped:
      return "every engine stopped" + when;
    case RunEnd::Deadlock:
      return "deadlock" + when + ": every engine left waits for triggers";
    case RunEnd::Budget:
      return "stopped" + when + ": the run's budget of work was spent";
  }
  return "";
}

}  // namespace nimtor::sim
