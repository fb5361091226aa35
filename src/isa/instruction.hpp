// A code word read as the statement an engine runs it as, with its operands named: the
// one place that knows which field of a form holds which operand. The simulator and the
// disassembler switch over `op`, so the compiler says when either misses a form.
#pragma once

#include <cstdint>

#include "isa/isa.hpp"
#include "isa/operand_codes.hpp"

namespace nimtor {

// The sources a trigger names: bit k-1 of `engines` for engine k, and the external one.
struct TriggerSet {
  unsigned engines = 0;
  bool external = false;
  friend bool operator==(const TriggerSet&, const TriggerSet&) = default;
};

struct Instruction {
  Op op = Op::Dw;
  std::uint16_t word = 0;
  StepTime step;        // wait, ramp t, i; ramp x, p, y: the prescale (x gives the count)
  Increment increment;  // ramp t, i; ramp x, p, -y: the sign
  unsigned x = 0;       // the first variable
  unsigned y = 0;       // the second: ramp's steps, add/sub's first term, a jump's right side
  unsigned z = 0;       // add/sub x, y, z: the second term
  // set_pwm n, ld/add/sub x, n, branch's loop count, mux_sel's LED, dw's word.
  unsigned value = 0;
  // branch: the target's distance from the segment start; jumps: the skip count;
  // the multiplexer's label statements: the address.
  unsigned target = 0;
  bool interrupt = false;  // end i
  bool reset = false;      // end r
  TriggerSet waitFor;
  TriggerSet sendTo;
  friend bool operator==(const Instruction&, const Instruction&) = default;
};

// `word` read as `form`, which must match it.
Instruction decodeAs(const Form& form, std::uint16_t word);

// `word` read as the statement an engine runs it as (statementForm's choice).
inline Instruction decode(std::uint16_t word) {
  return decodeAs(statementForm(word), word);
}

}  // namespace nimtor
