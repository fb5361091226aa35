// The statements of the language: each mnemonic with its encoder and the forms it packs.
// Rows that share an encoder differ only in their forms.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "codegen/encoders.hpp"
#include "isa/isa.hpp"

namespace nimtor {

// Matched exactly and case-sensitively, in this order; the first equal entry wins.
inline constexpr Mnemonic kMnemonics[] = {
    {".segment", ".segment name", encodeSegment},
    {"ds", "ds n", encodeDs},
    {"dw", "dw n", encodeDw, &kDw},
    {"ramp", "ramp t, i, or ramp x, p, +y", encodeRamp, &kRampImm, &kRampVar},
    {"wait", "wait t", encodeWait, &kWait},
    {"set_pwm", "set_pwm n, or set_pwm x", encodeSetPwm, &kSetPwmImm, &kSetPwmVar},
    {"rst", "rst", encodeFixed, &kRst},
    {"end", "end [i] [r]", encodeEnd, &kEnd},
    {"branch", "branch n, label, or branch x, label", encodeBranch, &kBranchLoop, &kBranchVar},
    {"jne", "jne x, y, label", encodeJump, &kJne},
    {"je", "je x, y, label", encodeJump, &kJe},
    {"jl", "jl x, y, label", encodeJump, &kJl},
    {"jge", "jge x, y, label", encodeJump, &kJge},
    {"trigger", "trigger w..., s...", encodeTrigger, &kTrigger},
    {"ld", "ld x, n", encodeArithmetic, &kLd},
    {"add", "add x, n, or add x, y, z", encodeArithmetic, &kAddImm, &kAddVar},
    {"sub", "sub x, n, or sub x, y, z", encodeArithmetic, &kSubImm, &kSubVar},
    {"mux_ld_start", "mux_ld_start label", encodeMuxLabel, &kMuxLdStart},
    {"mux_ld_end", "mux_ld_end label", encodeMuxLabel, &kMuxLdEnd},
    {"mux_sel", "mux_sel n", encodeMuxSel, &kMuxSel},
    {"mux_clr", "mux_clr", encodeFixed, &kMuxClr},
    {"mux_ld_next", "mux_ld_next", encodeFixed, &kMuxLdNext},
    {"mux_ld_prev", "mux_ld_prev", encodeFixed, &kMuxLdPrev},
    {"mux_ld_addr", "mux_ld_addr label", encodeMuxLabel, &kMuxLdAddr},
    {"int", "int", encodeFixed, &kInt},
    {"mux_map_start", "mux_map_start label", encodeMuxLabel, &kMuxMapStart},
    {"mux_map_next", "mux_map_next", encodeFixed, &kMuxMapNext},
    {"mux_map_prev", "mux_map_prev", encodeFixed, &kMuxMapPrev},
    {"mux_map_addr", "mux_map_addr label", encodeMuxLabel, &kMuxMapAddr},
};

// Every form is packed by exactly one row, whose mnemonic it carries.
constexpr bool everyFormHasItsRow() {
  for (const Form* form : kForms) {
    int rows = 0;
    for (const Mnemonic& m : kMnemonics)
      if (m.form == form || m.variableForm == form) rows += m.text == form->mnemonic ? 1 : 100;
    if (rows != 1) return false;
  }
  return true;
}
// g++ 12's null-pointer checks make the comparisons with a row's empty form no constant
// expression, so sanitized builds leave the check to the others.
#if !defined(__SANITIZE_ADDRESS__)
static_assert(everyFormHasItsRow());
#endif

// The row of `text`, or null when it is no mnemonic.
constexpr const Mnemonic* findMnemonic(std::string_view text) {
  if (text.empty()) return nullptr;
  // Every line asks: the first byte rules out most rows before a full comparison.
  for (const Mnemonic& m : kMnemonics)
    if (m.text.front() == text.front() && m.text == text) return &m;
  return nullptr;
}

}  // namespace nimtor
