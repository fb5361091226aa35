// One encoder per shape of statement. Each follows the same contract: in the sizing pass
// it only advances the location counter; in the emitting pass it reads its operands,
// writes exactly one listing cell and then stores (or skips) its word.
#pragma once

#include <string_view>

#include "codegen/context.hpp"
#include "isa/isa.hpp"

namespace nimtor {

struct Mnemonic;

// An encoder gets its table row (the forms it packs) and the token after the mnemonic,
// if any, and pulls further operands from ctx.tokens itself.
using Encoder = void (*)(AssemblerContext& ctx, const Mnemonic& m, Operand first);

struct Mnemonic {
  std::string_view text;
  std::string_view usage;  // the statement's operands, as the messages for editors show it
  Encoder encode;
  const Form* form = nullptr;          // the statement's form, or its immediate form
  const Form* variableForm = nullptr;  // the form whose operand is a variable, if any
};

// directives.cpp
void encodeSegment(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeDs(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeDw(AssemblerContext& ctx, const Mnemonic& m, Operand first);

// timing.cpp
void encodeWait(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeRamp(AssemblerContext& ctx, const Mnemonic& m, Operand first);

// arithmetic.cpp
void encodeSetPwm(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeArithmetic(AssemblerContext& ctx, const Mnemonic& m, Operand first);  // ld add sub

// flow.cpp
void encodeFixed(AssemblerContext& ctx, const Mnemonic& m, Operand first);  // no operands
void encodeEnd(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeTrigger(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeBranch(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeJump(AssemblerContext& ctx, const Mnemonic& m, Operand first);  // jne je jl jge

// mux.cpp
void encodeMuxLabel(AssemblerContext& ctx, const Mnemonic& m, Operand first);
void encodeMuxSel(AssemblerContext& ctx, const Mnemonic& m, Operand first);

}  // namespace nimtor
