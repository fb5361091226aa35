// set_pwm, ld, add and sub. Where an operand may be a variable or a number the variable
// is tried first. A negative or unreadable number stores no word but keeps the
// statement's address, so later labels still name the right words.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "source/operands.hpp"

namespace nimtor {

namespace {

bool isByte(AssemblerContext& ctx, std::int32_t n) {
  return n >= 0 && n <= 255 && !ctx.failed();
}

// ld x, n / add x, n / sub x, n, and with `threeVariables` also add/sub x, y, z.
void encodeVariableArithmetic(AssemblerContext& ctx, const Operand& first, const Form& immediate,
                              const Form* threeVariables) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  std::int32_t number = 0;
  const int x = first ? parseVariable(*first) : -1;
  const Operand second = x >= 0 ? ctx.tokens.next() : std::nullopt;
  const int y = second && threeVariables ? parseVariable(*second) : -1;
  if (!first) {
    ctx.fail("no variable");
  } else if (x < 0) {
    ctx.fail("wrong variable");
  } else if (!second) {
    ctx.fail("no data");
  } else if (y >= 0) {
    const Operand third = ctx.tokens.next();
    const int z = third ? parseVariable(*third) : -1;
    if (z < 0) {
      ctx.fail("argument missing");
    } else {
      word = pack(*threeVariables,
                  {static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(z)});
    }
  } else {
    number = parseNumber(ctx, *second);
    if (isByte(ctx, number)) {
      word = pack(immediate, {static_cast<unsigned>(x), static_cast<unsigned>(number)});
    } else {
      ctx.fail("data format");
    }
  }
  writeInstructionCell(ctx, word);
  if (number < 0) {
    skipWord(ctx);
  } else {
    emitWord(ctx, word);
  }
}

}  // namespace

// set_pwm n / set_pwm x
void encodeSetPwm(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  std::int64_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const int x = parseVariable(*first); x >= 0) {
    word = pack(kSetPwmVar, {static_cast<unsigned>(x)});
  } else if (const std::int32_t n = parseNumber(ctx, *first); isByte(ctx, n)) {
    word = pack(kSetPwmImm, {static_cast<unsigned>(n)});
  } else {
    // A rejected number still becomes the word: the parser's value itself, which the
    // listing shows in 8 digits when it is negative.
    ctx.fail("wrong argument");
    word = n;
  }
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

void encodeLd(AssemblerContext& ctx, const Operand& first) {
  encodeVariableArithmetic(ctx, first, kLd, nullptr);
}
void encodeAdd(AssemblerContext& ctx, const Operand& first) {
  encodeVariableArithmetic(ctx, first, kAddImm, &kAddVar);
}
void encodeSub(AssemblerContext& ctx, const Operand& first) {
  encodeVariableArithmetic(ctx, first, kSubImm, &kSubVar);
}

}  // namespace nimtor
