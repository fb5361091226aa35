// The engine instruction set, described once. A form is a base word (fixed bits set,
// operand bits zero), the mask of the bits it fixes, and up to four operand fields.
// Encoders pack from these forms, the decoder and the simulator unpack with them;
// nothing else spells a code word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace nimtor {

// The chip's program memory: 96 words of 16 bits, addresses 00 to 5F.
inline constexpr std::int64_t kMemoryWords = 96;
using ProgramWords = std::array<std::uint16_t, kMemoryWords>;

// The engine variables, numbered by their place here; the names are case-sensitive.
inline constexpr std::string_view kVariableNames[] = {"ra", "rb", "rc", "rd"};

// What an operand field holds; tells a reader of the word how to show the field.
enum class Slot : std::uint8_t {
  None,
  Var,        // engine variable ra..rd
  Byte,       // 8-bit value
  Prescale,   // 0: steps of 1/2048 s, 1: steps of 1/64 s
  StepCount,  // 5-bit step count
  Increment,  // 9-bit increment code: sign in bit 8, magnitude in bits 7-0
  Sign,       // 1 for a negative second variable
  Loops,      // branch loop count 0..63
  Target,     // label address relative to the segment, modulo 128
  Skip,       // forward skip count 0..31 from the word after the jump
  Address,    // absolute label address modulo 128
  Flag,       // a one-bit flag of end or trigger
  Selectors,  // the 1, 2, 3 selectors of a trigger set
  Led,        // mux_sel: LED 1 to 9, 16 for the aux output, 0 for none
  Word,       // a whole data word
};

struct Field {
  Slot kind = Slot::None;
  std::uint8_t shift = 0;
  std::uint8_t width = 0;
};

// One per form, so that a reader of words can switch over them and the compiler says
// when one is missing.
enum class Op : std::uint8_t {
  Rst, Int, MuxClr, MuxMapNext, MuxLdNext, MuxMapPrev, MuxLdPrev, MuxSel, MuxMapStart,
  MuxLdEnd, MuxLdStart, MuxLdAddr, MuxMapAddr, SetPwmVar, RampVar, BranchVar, Jne, Jl, Jge,
  Je, AddVar, SubVar, Ld, AddImm, SubImm, End, Trigger, BranchLoop, Wait, SetPwmImm, RampImm,
  Dw,
};

struct Form {
  Op op;
  std::string_view mnemonic;
  std::uint16_t base;   // fixed bits; operand bits are zero
  std::uint16_t fixed;  // which bits `base` fixes
  std::array<Field, 4> fields;
};

constexpr unsigned lowBits(unsigned width) {
  return (1u << width) - 1;
}

constexpr std::uint16_t pack(const Form& form, std::array<unsigned, 4> values) {
  unsigned word = form.base;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const Field& f = form.fields[i];
    if (f.kind != Slot::None) word |= (values[i] & lowBits(f.width)) << f.shift;
  }
  return static_cast<std::uint16_t>(word);
}
constexpr bool matches(const Form& form, std::uint16_t word) {
  return (word & form.fixed) == form.base;
}
constexpr unsigned unpack(const Field& field, std::uint16_t word) {
  return (word >> field.shift) & lowBits(field.width);
}

// Bit layouts, bit 15 first (p prescale, c step count, s sign, m magnitude, x y z
// variables, n value, t segment-relative target, k skip count, a absolute address):
//   wait          0p cccc c000 0000 00
//   ramp t, i     0p cccc cs mmmm mmmm
//   ramp x, p, y  1000 0100 00ps xxzz
//   set_pwm n     0100 0000 nnnn nnnn        set_pwm x  1000 0100 0110 00xx
//   ld/add/sub    1001 xxoo nnnn nnnn        add/sub x, y, z  1001 xx11 000o yyzz
//   end           110i r000 0000 0000        trigger  111e 0032 1e00 3210 (w set, s set)
//   branch n, l   101n nnnn nttt tttt        branch x, l  1000 011t tttt ttxx
//   jumps         1000 1oo k kkkk xxyy       mux label  1001 11oo oaaa aaaa
// clang-format off
inline constexpr Form kWait       {Op::Wait,        "wait",          0b0'0'00000'0'00000000,   0x81FF,
                                   {{{Slot::Prescale, 14, 1}, {Slot::StepCount, 9, 5}}}};
inline constexpr Form kRampImm    {Op::RampImm,     "ramp",          0b0'0'00000'000000000,    0x8000,
                                   {{{Slot::Prescale, 14, 1}, {Slot::StepCount, 9, 5}, {Slot::Increment, 0, 9}}}};
inline constexpr Form kRampVar    {Op::RampVar,     "ramp",          0b1000010000'0'0'00'00,   0xFFC0,
                                   {{{Slot::Var, 2, 2}, {Slot::Prescale, 5, 1}, {Slot::Sign, 4, 1}, {Slot::Var, 0, 2}}}};
inline constexpr Form kSetPwmImm  {Op::SetPwmImm,   "set_pwm",       0b01000000'00000000,      0xFF00, {{{Slot::Byte, 0, 8}}}};
inline constexpr Form kSetPwmVar  {Op::SetPwmVar,   "set_pwm",       0b10000100011000'00,      0xFFFC, {{{Slot::Var, 0, 2}}}};
inline constexpr Form kLd         {Op::Ld,          "ld",            0b1001'00'00'00000000,    0xF300,
                                   {{{Slot::Var, 10, 2}, {Slot::Byte, 0, 8}}}};
inline constexpr Form kAddImm     {Op::AddImm,      "add",           0b1001'00'01'00000000,    0xF300,
                                   {{{Slot::Var, 10, 2}, {Slot::Byte, 0, 8}}}};
inline constexpr Form kSubImm     {Op::SubImm,      "sub",           0b1001'00'10'00000000,    0xF300,
                                   {{{Slot::Var, 10, 2}, {Slot::Byte, 0, 8}}}};
inline constexpr Form kAddVar     {Op::AddVar,      "add",           0b1001'00'110000'00'00,   0xF3F0,
                                   {{{Slot::Var, 10, 2}, {Slot::Var, 2, 2}, {Slot::Var, 0, 2}}}};
inline constexpr Form kSubVar     {Op::SubVar,      "sub",           0b1001'00'110001'00'00,   0xF3F0,
                                   {{{Slot::Var, 10, 2}, {Slot::Var, 2, 2}, {Slot::Var, 0, 2}}}};
inline constexpr Form kRst        {Op::Rst,         "rst",           0b0000000000000000,       0xFFFF, {}};
inline constexpr Form kInt        {Op::Int,         "int",           0b1100010000000000,       0xFFFF, {}};
inline constexpr Form kEnd        {Op::End,         "end",           0b110'0'0'00000000000,    0xE7FF,
                                   {{{Slot::Flag, 12, 1}, {Slot::Flag, 11, 1}}}};
inline constexpr Form kTrigger    {Op::Trigger,     "trigger",       0b111'0'00'000'0'00'000'0, 0xEC31,
                                   {{{Slot::Flag, 12, 1}, {Slot::Selectors, 7, 3}, {Slot::Flag, 6, 1}, {Slot::Selectors, 1, 3}}}};
inline constexpr Form kBranchLoop {Op::BranchLoop,  "branch",        0b101'000000'0000000,     0xE000,
                                   {{{Slot::Loops, 7, 6}, {Slot::Target, 0, 7}}}};
inline constexpr Form kBranchVar  {Op::BranchVar,   "branch",        0b1000011'0000000'00,     0xFE00,
                                   {{{Slot::Var, 0, 2}, {Slot::Target, 2, 7}}}};
inline constexpr Form kJne        {Op::Jne,         "jne",           0b1000100'00000'00'00,    0xFE00,
                                   {{{Slot::Var, 2, 2}, {Slot::Var, 0, 2}, {Slot::Skip, 4, 5}}}};
inline constexpr Form kJl         {Op::Jl,          "jl",            0b1000101'00000'00'00,    0xFE00,
                                   {{{Slot::Var, 2, 2}, {Slot::Var, 0, 2}, {Slot::Skip, 4, 5}}}};
inline constexpr Form kJge        {Op::Jge,         "jge",           0b1000110'00000'00'00,    0xFE00,
                                   {{{Slot::Var, 2, 2}, {Slot::Var, 0, 2}, {Slot::Skip, 4, 5}}}};
inline constexpr Form kJe         {Op::Je,          "je",            0b1000111'00000'00'00,    0xFE00,
                                   {{{Slot::Var, 2, 2}, {Slot::Var, 0, 2}, {Slot::Skip, 4, 5}}}};
inline constexpr Form kMuxMapStart{Op::MuxMapStart, "mux_map_start", 0b100111000'0000000,      0xFF80, {{{Slot::Address, 0, 7}}}};
inline constexpr Form kMuxLdEnd   {Op::MuxLdEnd,    "mux_ld_end",    0b100111001'0000000,      0xFF80, {{{Slot::Address, 0, 7}}}};
inline constexpr Form kMuxLdStart {Op::MuxLdStart,  "mux_ld_start",  0b100111100'0000000,      0xFF80, {{{Slot::Address, 0, 7}}}};
inline constexpr Form kMuxLdAddr  {Op::MuxLdAddr,   "mux_ld_addr",   0b100111110'0000000,      0xFF80, {{{Slot::Address, 0, 7}}}};
inline constexpr Form kMuxMapAddr {Op::MuxMapAddr,  "mux_map_addr",  0b100111111'0000000,      0xFF80, {{{Slot::Address, 0, 7}}}};
inline constexpr Form kMuxSel     {Op::MuxSel,      "mux_sel",       0b10011101000'00000,      0xFFE0, {{{Slot::Led, 0, 5}}}};
inline constexpr Form kMuxClr     {Op::MuxClr,      "mux_clr",       0b1001110100000000,       0xFFFF, {}};
inline constexpr Form kMuxMapNext {Op::MuxMapNext,  "mux_map_next",  0b1001110110000000,       0xFFFF, {}};
inline constexpr Form kMuxLdNext  {Op::MuxLdNext,   "mux_ld_next",   0b1001110110000001,       0xFFFF, {}};
inline constexpr Form kMuxMapPrev {Op::MuxMapPrev,  "mux_map_prev",  0b1001110111000000,       0xFFFF, {}};
inline constexpr Form kMuxLdPrev  {Op::MuxLdPrev,   "mux_ld_prev",   0b1001110111000001,       0xFFFF, {}};
inline constexpr Form kDw         {Op::Dw,          "dw",            0x0000,                   0x0000, {{{Slot::Word, 0, 16}}}};
// clang-format on

// Every form. Where two forms match the same word, the earlier one is the preferred
// reading of that word; the disassembler relies on this order. A reading that cannot be
// written (a field value no statement accepts, such as step count 0 at the coarse
// prescale or LED 12, or a target no label inside the program can reach) passes the word
// on to the next matching form, and kDw, last, takes every word. Hence: rst before
// wait 0 and ramp 0, 0; wait t before ramp t, 0; the mux words before the ld, add and
// sub words of rd that share their bits (mux_clr before mux_sel 0 and add rd, 0).
inline constexpr const Form* kForms[] = {
    &kRst,     &kInt,         &kMuxClr,   &kMuxMapNext, &kMuxLdNext, &kMuxMapPrev, &kMuxLdPrev,
    &kMuxSel,  &kMuxMapStart, &kMuxLdEnd, &kMuxLdStart, &kMuxLdAddr, &kMuxMapAddr, &kSetPwmVar,
    &kRampVar, &kBranchVar,   &kJne,      &kJl,         &kJge,       &kJe,         &kAddVar,
    &kSubVar,  &kLd,          &kAddImm,   &kSubImm,     &kEnd,       &kTrigger,    &kBranchLoop,
    &kWait,    &kSetPwmImm,   &kRampImm,  &kDw,
};

// kForms lists the forms in the order of Op, so that the form of an Op is one lookup.
constexpr bool formsInOpOrder() {
  for (std::size_t i = 0; i < std::size(kForms); ++i)
    if (static_cast<std::size_t>(kForms[i]->op) != i) return false;
  return true;
}
static_assert(formsInOpOrder());
constexpr const Form& formOf(Op op) {
  return *kForms[static_cast<std::size_t>(op)];
}

constexpr bool wellFormed(const Form& form) {
  unsigned used = form.fixed;
  for (const Field& f : form.fields) {
    if (f.kind == Slot::None) continue;
    const unsigned mask = lowBits(f.width) << f.shift;
    if ((mask & used) != 0 || (mask >> 16) != 0) return false;
    used |= mask;
  }
  return (form.base & ~form.fixed) == 0 && used == 0xFFFF;
}
constexpr bool allWellFormed() {
  for (const Form* form : kForms)
    if (!wellFormed(*form)) return false;
  return true;
}
static_assert(allWellFormed(),
              "every field must sit on bits of its own, and together they cover the word");

}  // namespace nimtor
