// Words read with their operands named; the expected operands come from the bit tables.
#include <gtest/gtest.h>

#include "isa/instruction.hpp"

namespace nimtor {
namespace {

struct Row {
  std::uint16_t word;
  Instruction expected;
};

Instruction make(Op op, std::uint16_t word, void (*set)(Instruction&)) {
  Instruction in;
  in.op = op;
  in.word = word;
  set(in);
  return in;
}

TEST(Instruction, OperandsByName) {
  const Row rows[] = {
      // wait 0.25: coarse steps, count 16
      {0x6000, make(Op::Wait, 0x6000, [](Instruction& i) { i.step = {1, 16}; })},
      // ramp 1.5, -200: 15 fine ticks a step, negative, 200 steps
      {0x1FC8, make(Op::RampImm, 0x1FC8,
                    [](Instruction& i) {
                      i.step = {0, 15};
                      i.increment = {true, 200};
                    })},
      // ramp ra, 1, -rb
      {0x8431, make(Op::RampVar, 0x8431,
                    [](Instruction& i) {
                      i.x = 0;
                      i.step.prescale = 1;
                      i.increment.negative = true;
                      i.y = 1;
                    })},
      // sub rb, rc, rd: x = rb, y = rc, z = rd
      {0x971B, make(Op::SubVar, 0x971B,
                    [](Instruction& i) {
                      i.x = 1;
                      i.y = 2;
                      i.z = 3;
                    })},
      // jge ra, rc, +3: x = ra, y = rc
      {0x8C32, make(Op::Jge, 0x8C32,
                    [](Instruction& i) {
                      i.x = 0;
                      i.y = 2;
                      i.target = 3;
                    })},
      // branch 5, 3
      {0xA283, make(Op::BranchLoop, 0xA283,
                    [](Instruction& i) {
                      i.value = 5;
                      i.target = 3;
                    })},
      // branch rd to 7F
      {0x87FF, make(Op::BranchVar, 0x87FF,
                    [](Instruction& i) {
                      i.x = 3;
                      i.target = 0x7F;
                    })},
      // end i, r
      {0xD800, make(Op::End, 0xD800,
                    [](Instruction& i) {
                      i.interrupt = true;
                      i.reset = true;
                    })},
      // trigger w2e, s13: waits for engine 2 and e, sends to engines 1 and 3
      {0xF10A, make(Op::Trigger, 0xF10A,
                    [](Instruction& i) {
                      i.waitFor = {0b010, true};
                      i.sendTo = {0b101, false};
                    })},
      // mux_map_addr 15h
      {0x9F95, make(Op::MuxMapAddr, 0x9F95, [](Instruction& i) { i.target = 0x15; })},
      // mux_sel 16: the aux output
      {0x9D10, make(Op::MuxSel, 0x9D10, [](Instruction& i) { i.value = 16; })},
      // no statement gives C001
      {0xC001, make(Op::Dw, 0xC001, [](Instruction& i) { i.value = 0xC001; })},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.word);
    EXPECT_TRUE(decode(r.word) == r.expected);
  }
}

}  // namespace
}  // namespace nimtor
