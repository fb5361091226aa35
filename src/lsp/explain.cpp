/*
 * Builds the English text that the editor shows for a decoded instruction, a time, a number or a
 * map row. The small helpers word one part each, such as a list of trigger sources or an address,
 * and explainInstruction joins them according to the operation. Times are kept in ticks of 1/2048
 * s throughout and turned into seconds only when written. Nothing here holds state, so each result
 * depends on the arguments alone.
 */
#include "lsp/explain.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/text.hpp"

namespace nimtor::lsp {

namespace {

// The number indexes kVariableNames unchecked, so it must be one that a decoded variable field can
// hold.
std::string variable(unsigned x) {
  return std::string(kVariableNames[x]);
}

std::string stepText(StepTime step) {
  const std::int64_t ticks = stepTicks(step);
  return ticks == 1 ? "1 tick" : std::to_string(ticks) + " ticks";
}

// Bit k of the engine mask stands for engine k + 1, and the host comes last. Engines 5 with the
// external flag give "engine 1, engine 3 and the host (e)". An empty set gives an empty string,
// which the callers rule out beforehand.
std::string sources(const TriggerSet& set) {
  std::vector<std::string> names;
  for (unsigned k = 0; k < 3; ++k)
    if (((set.engines >> k) & 1) != 0) names.push_back("engine " + std::to_string(k + 1));
  if (set.external) names.push_back("the host (e)");
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return out;
}

// Words the condition for jumping, to stand between two variable names. Je is left to the default,
// so another operation passed here would also read as "equals".
std::string compare(Op op) {
  switch (op) {
    case Op::Jne:
      return "differs from";
    case Op::Jl:
      return "is below";
    case Op::Jge:
      return "is at least";
    default:
      return "equals";
  }
}

std::string at(std::int64_t address) {
  return intToHex(address, 2);
}

}  // namespace

// With the prescale bit 0 a step is one tick, so the tick count can stand as the step count. It is
// not held to the range of the instruction's field here, which lets whole ramps pass through as
// well.
std::string secondsOf(std::int64_t ticks) {
  return stepTimeText(StepTime{0, static_cast<unsigned>(ticks)}, 1);
}

// Bits 0 to 8 stand for LEDs 1 to 9 and higher bits are ignored: 0105h gives "LEDs 1, 3 and 9".
std::string ledsOf(std::uint16_t row) {
  std::vector<int> leds;
  for (int n = 0; n < 9; ++n)
    if (((row >> n) & 1) != 0) leds.push_back(n + 1);
  if (leds.empty()) return "no LED";
  std::string out = leds.size() == 1 ? "LED " : "LEDs ";
  for (std::size_t i = 0; i < leds.size(); ++i)
    out += (i == 0 ? "" : i + 1 == leds.size() ? " and " : ", ") + std::to_string(leds[i]);
  return out;
}

std::string explainNumber(std::int64_t value) {
  std::string bits;
  const auto v = static_cast<std::uint64_t>(value);
  // Values up to 255 show 8 binary digits and larger ones 16, so 5 is written 00000101b. The
  // unsigned copy keeps the shifts well defined for a negative value.
  for (int bit = value > 255 ? 15 : 7; bit >= 0; --bit) bits += ((v >> bit) & 1) != 0 ? '1' : '0';
  return std::to_string(value) + " = " + intToHex(value, 2) + "h = " + bits + "b";
}

std::string explainTiming(const Timing& timing) {
  const std::int64_t ticks = timing.ticks();
  std::string out = std::to_string(ticks) + (ticks == 1 ? " tick" : " ticks") + " = " +
                    secondsOf(ticks) + " s";
  const double written = static_cast<double>(timing.written);
  const double actual = static_cast<double>(ticks) / 2048;
  // The tolerance keeps a mere rounding difference from being reported as a deviation. For 0.3 s
  // written and 608 ticks, the actual time is 0.296875 s, which is 0.003125 s off and reads "1.0 %
  // shorter". A written time of 0 gets no comparison, as it would be the divisor.
  if (written > 0 && std::fabs(actual - written) > 1e-9) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", std::fabs(actual - written) / written * 100);
    out += std::string(", ") + percent + " % " + (actual > written ? "longer" : "shorter") +
           " than the " + std::string(timing.steps > 1 ? "ramp's" : "wait's") + " time written";
  } else if (written > 0) {
    out += ", exactly the time written";
  }
  return out;
}

// Each sentence starts with a lower-case verb and ends with a full stop, because the hover text
// puts "the engine" or "Run by an engine, it" before it. New sentences must keep to that form.
std::string explainInstruction(const Instruction& in, std::int64_t address,
                               std::int64_t segmentBase) {
  switch (in.op) {
    case Op::Wait:
      return "waits " + stepText(in.step) + " (" + secondsOf(stepTicks(in.step)) +
             " s), then goes on.";
    case Op::RampImm: {
      // The two special cases come before the general sentence: a ramp of no step is only a wait,
      // and steps of no time move the PWM at once. Otherwise the total is step time times count:
      // 10 steps of 64 ticks are 640 ticks, or 0.3125 s.
      const unsigned steps = in.increment.magnitude;
      if (steps == 0)
        return "waits " + stepText(in.step) + " (a ramp of no step), then goes on.";
      if (stepTicks(in.step) == 0)
        return std::string("moves the PWM ") + (in.increment.negative ? "down" : "up") + " by " +
               std::to_string(steps) + " at once (its steps take no time), then goes on.";
      return std::string("moves the PWM ") + (in.increment.negative ? "down" : "up") +
             " by 1 at the end of every " + stepText(in.step) + ", " + std::to_string(steps) +
             " times: " + secondsOf(stepTicks(in.step) * steps) +
             " s in all (it stops at 0 and 255).";
    }
    case Op::RampVar:
      return std::string("moves the PWM ") + (in.increment.negative ? "down" : "up") + " by 1, " +
             variable(in.y) + " times, each step the low 5 bits of " + variable(in.x) +
             (in.step.prescale == 1 ? " times 32 ticks." : " ticks.");
    case Op::SetPwmImm:
      return "sets the PWM to " + std::to_string(in.value) + ".";
    case Op::SetPwmVar:
      return "sets the PWM to the value of " + variable(in.x) + ".";
    case Op::Ld:
      return "sets " + variable(in.x) + " to " + std::to_string(in.value) + ".";
    case Op::AddImm:
      return "adds " + std::to_string(in.value) + " to " + variable(in.x) + " (modulo 256).";
    case Op::SubImm:
      return "subtracts " + std::to_string(in.value) + " from " + variable(in.x) +
             " (modulo 256).";
    case Op::AddVar:
      return "sets " + variable(in.x) + " to " + variable(in.y) + " + " + variable(in.z) +
             " (modulo 256).";
    case Op::SubVar:
      return "sets " + variable(in.x) + " to " + variable(in.y) + " - " + variable(in.z) +
             " (modulo 256).";
    case Op::Rst:
      return "goes back to the start of its segment (" + at(segmentBase) + ").";
    case Op::Int:
      return "interrupts the host, then goes on.";
    case Op::End:
      if (in.reset && in.interrupt) return "sets the PWM to 0, interrupts the host and stops.";
      if (in.reset) return "sets the PWM to 0 and stops.";
      if (in.interrupt) return "interrupts the host and stops.";
      return "stops.";
    case Op::Trigger: {
      std::string out;
      // The host is worded apart from the engines here, as it is signalled and not sent a trigger,
      // so the set passed on has its external flag cleared. Sending is told before waiting.
      if (in.sendTo.engines != 0) out += "sends a trigger to " + sources({in.sendTo.engines, false});
      if (in.sendTo.external) out += std::string(out.empty() ? "" : ", ") + "signals the host";
      if (in.waitFor.engines != 0 || in.waitFor.external)
        out += std::string(out.empty() ? "" : ", then ") + "waits for a trigger from " +
               sources(in.waitFor);
      if (out.empty()) return "does nothing: it selects no engine.";
      return out + ".";
    }
    case Op::BranchLoop:
      // A count of 0 means no end. Any other count is the number of jumps back, and the first pass
      // comes on top: a value of 3 runs the loop 4 times.
      if (in.value == 0)
        return "jumps to " + at(decodeTarget(in.target, segmentBase)) + " for ever.";
      return "jumps back to " + at(decodeTarget(in.target, segmentBase)) + " " +
             std::to_string(in.value) + (in.value == 1 ? " time" : " times") +
             ", so the loop runs " + std::to_string(in.value + 1) + " times, then goes on.";
    case Op::BranchVar:
      return "jumps to " + at(decodeTarget(in.target, segmentBase)) + " as many times as " +
             variable(in.x) + " held when the loop began, then goes on.";
    case Op::Jne:
    case Op::Jl:
    case Op::Jge:
    case Op::Je:
      // The target field of these jumps is a skip count, not an address: 3 in a jump at 10h leads
      // to 14h, since counting starts at the word after the jump.
      return "goes on at " + at(decodeSkip(in.target, address)) + " when " + variable(in.x) + " " +
             compare(in.op) + " " + variable(in.y) + ", else at the next word.";
    case Op::MuxSel:
      if (in.value == 0) return "drives no output.";
      if (in.value == kAuxLed) return "drives the aux output alone.";
      return "drives LED " + std::to_string(in.value) + " alone.";
    case Op::MuxClr:
      return "drives no output.";
    case Op::MuxLdStart:
      // Unlike a branch target, the field of the multiplexer statements is an absolute address, so
      // no segment base is added.
      return "makes " + at(in.target) + " the first row of the map table.";
    case Op::MuxLdEnd:
      return "makes " + at(in.target) + " the last row of the map table.";
    case Op::MuxLdAddr:
      return "points at row " + at(in.target) + " of the map table without driving it.";
    case Op::MuxMapStart:
      return "starts the map table at " + at(in.target) + " and drives the LEDs of that row.";
    case Op::MuxMapAddr:
      return "drives the LEDs of the map row at " + at(in.target) + ".";
    case Op::MuxLdNext:
      return "moves to the next map row (the first after the last) without driving it.";
    case Op::MuxMapNext:
      return "moves to the next map row (the first after the last) and drives its LEDs.";
    case Op::MuxLdPrev:
      return "moves to the previous map row (the last before the first) without driving it.";
    case Op::MuxMapPrev:
      return "moves to the previous map row (the last before the first) and drives its LEDs.";
    case Op::Dw:
      return "is no instruction: an engine that reaches it stops with an error.";
  }
  // Reached only by an operation without a case above; the caller then gets an empty sentence.
  return {};
}

}  // namespace nimtor::lsp
