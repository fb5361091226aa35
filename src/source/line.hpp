// One source line: label definition, comment, mnemonic lookup and dispatch to its
// encoder, and in the emitting pass the listing row's tail and the error report.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codegen/context.hpp"
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"

namespace nimtor {

struct Mnemonic {
  std::string_view text;
  Encoder encode;
};

// The 29 mnemonics and directives, matched exactly and case-sensitively; the first
// equal entry wins.
inline constexpr std::array<Mnemonic, 29> kMnemonics = {{
    {".segment", encodeSegment},
    {"ds", encodeDs},
    {"dw", encodeDw},
    {"ramp", encodeRamp},
    {"wait", encodeWait},
    {"set_pwm", encodeSetPwm},
    {"rst", encodeRst},
    {"end", encodeEnd},
    {"branch", encodeBranch},
    {"jne", encodeJne},
    {"je", encodeJe},
    {"jl", encodeJl},
    {"jge", encodeJge},
    {"trigger", encodeTrigger},
    {"ld", encodeLd},
    {"add", encodeAdd},
    {"sub", encodeSub},
    {"mux_ld_start", encodeMuxLdStart},
    {"mux_ld_end", encodeMuxLdEnd},
    {"mux_sel", encodeMuxSel},
    {"mux_clr", encodeMuxClr},
    {"mux_ld_next", encodeMuxLdNext},
    {"mux_ld_prev", encodeMuxLdPrev},
    {"mux_ld_addr", encodeMuxLdAddr},
    {"int", encodeInt},
    {"mux_map_start", encodeMuxMapStart},
    {"mux_map_next", encodeMuxMapNext},
    {"mux_map_prev", encodeMuxMapPrev},
    {"mux_map_addr", encodeMuxMapAddr},
}};

// The encoder of `text`, or null when it is no mnemonic.
Encoder findMnemonic(std::string_view text);

void assembleLine(AssemblerContext& ctx, std::string_view line);

// Assembles every line of `text` in the current pass; the emitting pass also numbers and
// lists them. Returns the number of lines.
std::int64_t assembleLines(AssemblerContext& ctx, std::string_view text);

}  // namespace nimtor
