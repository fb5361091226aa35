// One encoder per mnemonic or directive. Each follows the same contract: in the sizing
// pass it only advances the location counter; in the emitting pass it reads its
// operands, writes exactly one listing cell and then stores (or skips) its word.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "codegen/context.hpp"
#include "isa/isa.hpp"

namespace nimtor {

using Operand = std::optional<std::string_view>;

// directives.cpp
void encodeSegment(AssemblerContext& ctx, const Operand& first);
void encodeDs(AssemblerContext& ctx, const Operand& first);
void encodeDw(AssemblerContext& ctx, const Operand& first);

// timing.cpp
void encodeRamp(AssemblerContext& ctx, const Operand& first);
void encodeWait(AssemblerContext& ctx, const Operand& first);
// Prescale bit and step count in place (bits 14-9), or 0 with "too long time".
std::uint16_t stepTimeWord(AssemblerContext& ctx, float seconds);
// The 9-bit increment code of the next token, or 0 with a message.
unsigned parseIncrement(AssemblerContext& ctx);

// arithmetic.cpp
void encodeSetPwm(AssemblerContext& ctx, const Operand& first);
void encodeLd(AssemblerContext& ctx, const Operand& first);
void encodeAdd(AssemblerContext& ctx, const Operand& first);
void encodeSub(AssemblerContext& ctx, const Operand& first);

// flow.cpp
void encodeRst(AssemblerContext& ctx, const Operand& first);
void encodeEnd(AssemblerContext& ctx, const Operand& first);
void encodeBranch(AssemblerContext& ctx, const Operand& first);
void encodeJne(AssemblerContext& ctx, const Operand& first);
void encodeJe(AssemblerContext& ctx, const Operand& first);
void encodeJl(AssemblerContext& ctx, const Operand& first);
void encodeJge(AssemblerContext& ctx, const Operand& first);
void encodeTrigger(AssemblerContext& ctx, const Operand& first);
void encodeInt(AssemblerContext& ctx, const Operand& first);
// The word of a conditional jump: `jump` with its variables and forward skip count,
// built as far as the operands allow, with at most one message.
std::uint16_t parseJumpOperands(AssemblerContext& ctx, const Operand& first, const Form& jump);

// mux.cpp
void encodeMuxLdStart(AssemblerContext& ctx, const Operand& first);
void encodeMuxLdEnd(AssemblerContext& ctx, const Operand& first);
void encodeMuxSel(AssemblerContext& ctx, const Operand& first);
void encodeMuxClr(AssemblerContext& ctx, const Operand& first);
void encodeMuxLdNext(AssemblerContext& ctx, const Operand& first);
void encodeMuxLdPrev(AssemblerContext& ctx, const Operand& first);
void encodeMuxLdAddr(AssemblerContext& ctx, const Operand& first);
void encodeMuxMapStart(AssemblerContext& ctx, const Operand& first);
void encodeMuxMapNext(AssemblerContext& ctx, const Operand& first);
void encodeMuxMapPrev(AssemblerContext& ctx, const Operand& first);
void encodeMuxMapAddr(AssemblerContext& ctx, const Operand& first);

}  // namespace nimtor
