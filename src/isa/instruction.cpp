/*
 * Splits a 16-bit code word into named operands. decodeAs switches on the form's op and reads its
 * fields by position, so the assertions first tie those positions to the tables in isa.hpp:
 * reordering a checked field stops the build instead of silently swapping operands. decode in the
 * header picks the form with statementForm and passes it here.
 */
#include "isa/instruction.hpp"

namespace nimtor {

namespace {

// The field positions read below.
static_assert(kWait.fields[0].kind == Slot::Prescale && kWait.fields[1].kind == Slot::StepCount);
static_assert(kRampImm.fields[0].kind == Slot::Prescale &&
              kRampImm.fields[1].kind == Slot::StepCount &&
              kRampImm.fields[2].kind == Slot::Increment);
static_assert(kRampVar.fields[0].kind == Slot::Var && kRampVar.fields[1].kind == Slot::Prescale &&
              kRampVar.fields[2].kind == Slot::Sign && kRampVar.fields[3].kind == Slot::Var);
static_assert(kLd.fields[0].kind == Slot::Var && kLd.fields[1].kind == Slot::Byte);
static_assert(kAddVar.fields[1].kind == Slot::Var && kAddVar.fields[2].kind == Slot::Var);
// Both fields are of kind Flag, so only their shifts tell them apart.
static_assert(kEnd.fields[0].shift == 12 && kEnd.fields[1].shift == 11);  // i, then r
static_assert(kTrigger.fields[0].kind == Slot::Flag && kTrigger.fields[1].kind == Slot::Selectors &&
              kTrigger.fields[2].kind == Slot::Flag && kTrigger.fields[3].kind == Slot::Selectors &&
              kTrigger.fields[0].shift > kTrigger.fields[2].shift);  // w set, then s set
static_assert(kBranchLoop.fields[0].kind == Slot::Loops &&
              kBranchLoop.fields[1].kind == Slot::Target);
static_assert(kBranchVar.fields[0].kind == Slot::Var && kBranchVar.fields[1].kind == Slot::Target);
static_assert(kJne.fields[0].kind == Slot::Var && kJne.fields[1].kind == Slot::Var &&
              kJne.fields[2].kind == Slot::Skip);

}  // namespace

// The word is not checked against the form here, so a mismatch gives meaningless operands, not an
// error. Operands the form lacks keep their initial values. For example, 0x9405 read as ld gives x
// = 1 (rb) and value = 5.
Instruction decodeAs(const Form& form, std::uint16_t word) {
  const auto field = [&](std::size_t index) { return unpack(form.fields[index], word); };
  Instruction in;
  in.op = form.op;
  in.word = word;
  switch (form.op) {
    case Op::Wait:
      in.step = {field(0), field(1)};
      break;
    case Op::RampImm:
      in.step = {field(0), field(1)};
      in.increment = decodeIncrement(field(2));
      break;
    case Op::RampVar:
      in.x = field(0);
      // The word holds only the prescale and the sign; count and magnitude stay at their initial
      // values because the variables supply them.
      in.step.prescale = field(1);
      in.increment.negative = field(2) == 1;
      in.y = field(3);
      break;
    case Op::SetPwmImm:
    case Op::MuxSel:
    case Op::Dw:
      in.value = field(0);
      break;
    case Op::SetPwmVar:
      in.x = field(0);
      break;
    case Op::Ld:
    case Op::AddImm:
    case Op::SubImm:
      in.x = field(0);
      in.value = field(1);
      break;
    case Op::AddVar:
    case Op::SubVar:
      in.x = field(0);
      in.y = field(1);
      in.z = field(2);
      break;
    case Op::Rst:
    case Op::Int:
    case Op::MuxClr:
    case Op::MuxMapNext:
    case Op::MuxLdNext:
    case Op::MuxMapPrev:
    case Op::MuxLdPrev:
      break;
    case Op::End:
      in.interrupt = field(0) == 1;
      in.reset = field(1) == 1;
      break;
    case Op::Trigger:
      // 0xE084 gives waitFor.engines = 1 (engine 1) and sendTo.engines = 2 (engine 2), neither
      // with the external source.
      in.waitFor = {field(1), field(0) == 1};
      in.sendTo = {field(3), field(2) == 1};
      break;
    case Op::BranchLoop:
      in.value = field(0);
      in.target = field(1);
      break;
    case Op::BranchVar:
      in.x = field(0);
      in.target = field(1);
      break;
    case Op::Jne:
    case Op::Jl:
    case Op::Jge:
    case Op::Je:
      in.x = field(0);
      in.y = field(1);
      // A distance, not an address: skip 2 in a jump at address 10 leads to 13.
      in.target = field(2);
      break;
    case Op::MuxMapStart:
    case Op::MuxLdEnd:
    case Op::MuxLdStart:
    case Op::MuxLdAddr:
    case Op::MuxMapAddr:
      in.target = field(0);
      break;
  }
  return in;
}

}  // namespace nimtor
