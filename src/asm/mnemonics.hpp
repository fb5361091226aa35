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
    {".segment", encodeSegment},
    {"ds", encodeDs},
    {"dw", encodeDw, &kDw},
    {"ramp", encodeRamp, &kRampImm, &kRampVar},
    {"wait", encodeWait, &kWait},
    {"set_pwm", encodeSetPwm, &kSetPwmImm, &kSetPwmVar},
    {"rst", encodeFixed, &kRst},
    {"end", encodeEnd, &kEnd},
    {"branch", encodeBranch, &kBranchLoop, &kBranchVar},
    {"jne", encodeJump, &kJne},
    {"je", encodeJump, &kJe},
    {"jl", encodeJump, &kJl},
    {"jge", encodeJump, &kJge},
    {"trigger", encodeTrigger, &kTrigger},
    {"ld", encodeArithmetic, &kLd},
    {"add", encodeArithmetic, &kAddImm, &kAddVar},
    {"sub", encodeArithmetic, &kSubImm, &kSubVar},
    {"mux_ld_start", encodeMuxLabel, &kMuxLdStart},
    {"mux_ld_end", encodeMuxLabel, &kMuxLdEnd},
    {"mux_sel", encodeMuxSel, &kMuxSel},
    {"mux_clr", encodeFixed, &kMuxClr},
    {"mux_ld_next", encodeFixed, &kMuxLdNext},
    {"mux_ld_prev", encodeFixed, &kMuxLdPrev},
    {"mux_ld_addr", encodeMuxLabel, &kMuxLdAddr},
    {"int", encodeFixed, &kInt},
    {"mux_map_start", encodeMuxLabel, &kMuxMapStart},
    {"mux_map_next", encodeFixed, &kMuxMapNext},
    {"mux_map_prev", encodeFixed, &kMuxMapPrev},
    {"mux_map_addr", encodeMuxLabel, &kMuxMapAddr},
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
