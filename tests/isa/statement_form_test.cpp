// The form an engine runs a word as: the decoder's preference, with label operands
// allowed to point anywhere. Expected forms and counts come from the bit tables.
#include <gtest/gtest.h>

#include "isa/operand_codes.hpp"

namespace nimtor {
namespace {

struct Row {
  std::uint16_t word;
  const Form* form;
};

// clang-format off
const Row kRows[] = {
    {0x0000, &kRst},         // before wait 0 and ramp 0, 0
    {0x0400, &kWait},        // before ramp t, 0
    {0x0005, &kRampImm},     // ramp 0, 5: step time 0
    {0x0100, &kDw},          // a negative zero increment
    {0x4100, &kDw},          // step count 0 at the coarse prescale
    {0x4000, &kSetPwmImm},
    {0x8463, &kSetPwmVar},
    {0x8431, &kRampVar},
    {0x9D00, &kMuxClr},      // before mux_sel 0 and add rd, 0
    {0x9D10, &kMuxSel},      // aux
    {0x9D0A, &kAddImm},      // LED 10 is no mux_sel: add rd, 10
    {0x9C61, &kMuxMapStart}, // the disassembler shows ld rd, 97: no label stands at 61
    {0x9C7F, &kMuxMapStart},
    {0x9F7F, &kMuxLdAddr},   // the disassembler shows dw
    {0x9E80, &kSubImm},      // mux_ld_start ends at 9E7F
    {0xA061, &kBranchLoop},  // branch 0 to 61
    {0xA07F, &kBranchLoop},
    {0x87FF, &kBranchVar},   // branch rd to 7F
    {0x89F0, &kJne},
    {0x8FFF, &kJe},          // a skip of 31 from anywhere
    {0x9320, &kDw},          // no add or sub x, y, z has these bits
    {0xC400, &kInt},
    {0xD800, &kEnd},
    {0xC001, &kDw},
    {0xF3CE, &kTrigger},
    {0xE001, &kDw},
    {0x8000, &kDw},
};
// clang-format on

TEST(StatementForm, PreferredFormWithoutLabelChecks) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.word);
    EXPECT_EQ(&statementForm(r.word), r.form) << statementForm(r.word).mnemonic;
  }
}

// The words no statement gives even with labels anywhere: the disassembler's dw words
// less those whose only fault was a label past the memory.
TEST(StatementForm, WordsThatAreNoInstruction) {
  struct Range {
    unsigned first;
    unsigned last;
    int dw;
  };
  const Range kRanges[] = {
      {0x0000, 0x3FFF, 32},    // fine prescale: -0 increment at each of 32 counts
      {0x4000, 0x7FFF, 287},   // 41xx and -0 at counts 1-31
      {0x8000, 0x83FF, 1024},  // nothing
      {0x8400, 0x85FF, 444},   // all but 64 ramp x, p, y and 4 set_pwm x
      {0x8600, 0x87FF, 0},     // branch x to any of 128 targets
      {0x8800, 0x8FFF, 0},     // jumps
      {0x9000, 0x9FFF, 672},   // 3 x 224 past add/sub x, y, z; every rd word is a statement
      {0xA000, 0xBFFF, 0},     // branch n to any of 128 targets
      {0xC000, 0xDFFF, 8187},  // all but four end words and int
      {0xE000, 0xFFFF, 7936},  // all but 2^8 trigger words
  };
  for (const Range& r : kRanges) {
    SCOPED_TRACE(testing::Message() << std::hex << r.first);
    int dw = 0;
    for (unsigned w = r.first; w <= r.last; ++w)
      if (&statementForm(static_cast<std::uint16_t>(w)) == &kDw) ++dw;
    EXPECT_EQ(dw, r.dw);
  }
}

}  // namespace
}  // namespace nimtor
