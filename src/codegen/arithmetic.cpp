// set_pwm, ld, add and sub. Where an operand may be a variable or a number the variable
// is tried first. A negative or unreadable number stores no word but keeps the
// statement's address, so later labels still name the right words.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "source/operands.hpp"

namespace nimtor {

namespace {

bool isByte(const ParsedNumber& n) {
  return n.clean() && n.value >= 0 && n.value <= 255;
}

}  // namespace

// set_pwm n / set_pwm x
void encodeSetPwm(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::int64_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<unsigned> x = parseVariable(*first)) {
    word = pack(*m.variableForm, {*x});
  } else if (const ParsedNumber n = parseNumber(*first); isByte(n)) {
    word = pack(*m.form, {static_cast<unsigned>(n.value)});
  } else {
    // A rejected number still becomes the word: the parser's value itself, which the
    // listing shows in 8 digits when it is negative.
    ctx.fail("wrong argument");
    word = n.value;
  }
  emitStatement(ctx, word);
}

// ld x, n / add x, n / sub x, n, and where the row has a variable form, add/sub x, y, z
void encodeArithmetic(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  std::int32_t number = 0;
  const std::optional<unsigned> x = first ? parseVariable(*first) : std::nullopt;
  const Operand second = x ? ctx.tokens.next() : std::nullopt;
  const std::optional<unsigned> y =
      second && m.variableForm != nullptr ? parseVariable(*second) : std::nullopt;
  if (!first) {
    ctx.fail("no variable");
  } else if (!x) {
    ctx.fail("wrong variable");
  } else if (!second) {
    ctx.fail("no data");
  } else if (y) {
    const Operand third = ctx.tokens.next();
    if (const std::optional<unsigned> z = third ? parseVariable(*third) : std::nullopt) {
      word = pack(*m.variableForm, {*x, *y, *z});
    } else {
      ctx.fail("argument missing");
    }
  } else {
    const ParsedNumber n = parseNumber(*second);
    number = n.value;
    if (isByte(n)) {
      word = pack(*m.form, {*x, static_cast<unsigned>(n.value)});
    } else {
      ctx.fail("data format");
    }
  }
  if (number < 0) {
    emitWithoutWord(ctx, word);
  } else {
    emitStatement(ctx, word);
  }
}

}  // namespace nimtor
