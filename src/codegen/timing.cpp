// wait and ramp. Times are single-precision values: below 1/64 s they count steps of
// 1/2048 s, from 1/64 s up to 0.5 s steps of 1/64 s (the prescale bit), both limited to
// 31 steps; anything else is "too long time".
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "isa/operand_codes.hpp"
#include "source/operands.hpp"

namespace nimtor {

namespace {

// The prescale and step count of `seconds`, or zeros with "too long time".
StepTime stepTime(AssemblerContext& ctx, float seconds) {
  const std::optional<StepTime> time = encodeStepTime(seconds);
  if (!time) ctx.fail("too long time");
  return time.value_or(StepTime{});
}

// The 9-bit increment code of the next token, or 0 with a message.
unsigned parseIncrement(AssemblerContext& ctx) {
  const Operand token = ctx.tokens.next();
  if (!token) {
    ctx.fail("no increment");
    return 0;
  }
  const std::optional<std::int64_t> value = parseDecimal(*token);
  if (!value) {
    ctx.fail("wrong increment format");
    return 0;
  }
  const std::optional<unsigned> code = encodeIncrement(*value);
  if (!code) ctx.fail("increment out of range");
  return code.value_or(0);
}

// ramp t, i: the time of one step is t divided by the increment's magnitude.
std::uint16_t rampImmediate(AssemblerContext& ctx, const Form& form, float time) {
  const unsigned increment = parseIncrement(ctx);
  if (const unsigned magnitude = decodeIncrement(increment).magnitude; magnitude != 0)
    time = time / static_cast<float>(magnitude);
  const StepTime step = stepTime(ctx, time);
  return pack(form, {step.prescale, step.count, increment});
}

// ramp x, p, +-y
std::uint16_t rampVariable(AssemblerContext& ctx, const Form& form, std::string_view first) {
  const std::optional<unsigned> x = parseVariable(first);
  if (!x) {
    ctx.fail("wrong variable");
    return 0;
  }
  std::array<unsigned, 4> fields{*x, 0, 0, 0};
  const Operand prescale = ctx.tokens.next();
  if (!prescale) {
    ctx.fail("no prescale");
    return pack(form, fields);
  }
  fields[1] = prescale->find('1') != std::string_view::npos ? 1 : 0;
  const Operand second = ctx.tokens.next();
  if (!second) {
    ctx.fail("no 2nd argument");
    return pack(form, fields);
  }
  fields[2] = second->front() == '-' ? 1 : 0;
  // The first character is the sign place, whatever it holds.
  if (const std::optional<unsigned> y = parseVariable(second->substr(1))) {
    fields[3] = *y;
  } else {
    ctx.fail("wrong 2nd variable");
  }
  return pack(form, fields);
}

}  // namespace

// wait t
void encodeWait(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<float> t = parseTime(*first)) {
    const StepTime step = stepTime(ctx, *t);
    word = pack(*m.form, {step.prescale, step.count});
  }  // an operand that is no number leaves the word 0 without a message
  emitStatement(ctx, word);
}

// ramp t, i / ramp x, p, +-y
void encodeRamp(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<float> t = parseTime(*first)) {
    word = rampImmediate(ctx, *m.form, *t);
  } else {
    word = rampVariable(ctx, *m.variableForm, *first);
  }
  emitStatement(ctx, word);
}

}  // namespace nimtor
