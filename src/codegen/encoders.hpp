// One encoder per mnemonic or directive. Each follows the same contract: in the sizing
// pass it only advances the location counter; in the emitting pass it reads its
// operands, writes exactly one listing cell and then stores (or skips) its word.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "codegen/context.hpp"
#include "codegen/isa.hpp"

namespace nimtor {

using Operand = std::optional<std::string_view>;

// directives.cpp
void encodeSegment(AssemblerContext& ctx, Operand first);
void encodeDs(AssemblerContext& ctx, Operand first);
void encodeDw(AssemblerContext& ctx, Operand first);

// timing.cpp
void encodeRamp(AssemblerContext& ctx, Operand first);
void encodeWait(AssemblerContext& ctx, Operand first);
// Prescale bit and step count in place (bits 14-9), or 0 with "too long time".
std::uint16_t encodeStepTime(AssemblerContext& ctx, float seconds);
// The 9-bit increment code of the next token, or 0 with a message.
unsigned parseIncrement(AssemblerContext& ctx);

// arithmetic.cpp
void encodeSetPwm(AssemblerContext& ctx, Operand first);
void encodeLd(AssemblerContext& ctx, Operand first);
void encodeAdd(AssemblerContext& ctx, Operand first);
void encodeSub(AssemblerContext& ctx, Operand first);

// flow.cpp
void encodeRst(AssemblerContext& ctx, Operand first);
void encodeEnd(AssemblerContext& ctx, Operand first);
void encodeBranch(AssemblerContext& ctx, Operand first);
void encodeJne(AssemblerContext& ctx, Operand first);
void encodeJe(AssemblerContext& ctx, Operand first);
void encodeJl(AssemblerContext& ctx, Operand first);
void encodeJge(AssemblerContext& ctx, Operand first);
void encodeTrigger(AssemblerContext& ctx, Operand first);
void encodeInt(AssemblerContext& ctx, Operand first);
// The word of a conditional jump: `jump` with its variables and forward skip count,
// built as far as the operands allow, with at most one message.
std::uint16_t parseJumpOperands(AssemblerContext& ctx, Operand first, const Form& jump);

// mux.cpp
void encodeMuxLdStart(AssemblerContext& ctx, Operand first);
void encodeMuxLdEnd(AssemblerContext& ctx, Operand first);
void encodeMuxSel(AssemblerContext& ctx, Operand first);
void encodeMuxClr(AssemblerContext& ctx, Operand first);
void encodeMuxLdNext(AssemblerContext& ctx, Operand first);
void encodeMuxLdPrev(AssemblerContext& ctx, Operand first);
void encodeMuxLdAddr(AssemblerContext& ctx, Operand first);
void encodeMuxMapStart(AssemblerContext& ctx, Operand first);
void encodeMuxMapNext(AssemblerContext& ctx, Operand first);
void encodeMuxMapPrev(AssemblerContext& ctx, Operand first);
void encodeMuxMapAddr(AssemblerContext& ctx, Operand first);

}  // namespace nimtor
