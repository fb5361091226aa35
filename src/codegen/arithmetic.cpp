// set_pwm, ld, add and sub. Where an operand may be a variable or a number the variable
// is tried first. A negative or unreadable number stores no word but keeps the
// statement's address, so later labels still name the right words.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "codegen/reading.hpp"
#include "isa/operand_codes.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

bool isByte(const ParsedNumber& n) {
  return n.clean() && n.value >= 0 && n.value <= 255;
}

std::string byteFault(std::string_view token, const ParsedNumber& n) {
  if (n.value < 0 && !n.clean()) return quoted(token) + " is no number";
  return quoted(token) + " is not from 0 to 255";
}

// The statement a word of ld, add or sub runs as when it is another one: the words that
// write rd are the multiplexer statements'.
void warnOtherStatement(AssemblerContext& ctx, std::string_view statement, std::uint16_t word,
                        const Form& written) {
  if (!ctx.warning()) return;
  const Form& runs = statementForm(word);
  if (&runs == &written) return;
  std::string text(runs.mnemonic);
  for (const Field& f : runs.fields) {
    if (f.kind == Slot::Address) text += " " + intToHex(unpack(f, word), 2) + "h";
    if (f.kind == Slot::Led) text += " " + std::to_string(unpack(f, word));
  }
  ctx.warn(ctx.mnemonic, std::string(statement) + " gives the word " + intToHex(word, 4) +
                             ", which the engine runs as " + text +
                             ": rd cannot be written with ld, add or sub");
}

}  // namespace

// set_pwm n / set_pwm x
void encodeSetPwm(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::int64_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<unsigned> x = noteVariable(ctx, *first)) {
    word = pack(*m.variableForm, {*x});
  } else if (const ParsedNumber n = readNumber(ctx, *first); isByte(n)) {
    word = pack(*m.form, {static_cast<unsigned>(n.value)});
  } else {
    // A rejected number still becomes the word: the parser's value itself, which the
    // listing shows in 8 digits when it is negative.
    ctx.fail("wrong argument", *first,
             byteFault(*first, n) + ": set_pwm takes a value from 0 to 255 or a variable");
    word = n.value;
  }
  emitStatement(ctx, word);
}

// ld x, n / add x, n / sub x, n, and where the row has a variable form, add/sub x, y, z
void encodeArithmetic(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  std::int32_t number = 0;
  const Form* form = nullptr;
  const std::optional<unsigned> x = first ? readVariable(ctx, *first) : std::nullopt;
  const Operand second = x ? ctx.tokens.next() : std::nullopt;
  const std::optional<unsigned> y =
      second && m.variableForm != nullptr ? noteVariable(ctx, *second) : std::nullopt;
  Operand last = second;
  if (!first) {
    ctx.fail("no variable");
  } else if (x && !second) {
    ctx.fail("no data");
  } else if (x && y) {
    last = ctx.tokens.next();
    const std::optional<unsigned> z = last ? parseVariable(*last) : std::nullopt;
    if (OperandFact* fact = last ? ctx.operand(OperandKind::Variable, *last, z.value_or(0))
                                 : nullptr)
      fact->found = z.has_value();
    if (z) {
      form = m.variableForm;
      word = pack(*form, {*x, *y, *z});
    } else {
      ctx.fail("argument missing", last.value_or(std::string_view{}),
               last ? quoted(*last) + " is no variable" : std::string{});
    }
  } else if (x) {
    const ParsedNumber n = readNumber(ctx, *second);
    number = n.value;
    if (isByte(n)) {
      form = m.form;
      word = pack(*form, {*x, static_cast<unsigned>(n.value)});
    } else {
      ctx.fail("data format", *second, byteFault(*second, n));
    }
  }
  if (form != nullptr) warnOtherStatement(ctx, ctx.statementTo(*last), word, *form);
  if (number < 0) {
    emitWithoutWord(ctx, word);
  } else {
    emitStatement(ctx, word);
  }
}

}  // namespace nimtor
