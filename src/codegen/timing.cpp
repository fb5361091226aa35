// wait and ramp. Times are single-precision values: below 1/64 s they count steps of
// 1/2048 s, from 1/64 s up to 0.5 s steps of 1/64 s (the prescale bit), both limited to
// 31 steps; anything else is "too long time".
#include <cmath>

#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "isa/operand_codes.hpp"
#include "source/operands.hpp"

namespace nimtor {

std::uint16_t stepTimeWord(AssemblerContext& ctx, float seconds) {
  if (const std::optional<StepTime> time = encodeStepTime(seconds))
    return pack(kWait, {time->prescale, time->count});
  ctx.fail("too long time");
  return 0;
}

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

// wait t
void encodeWait(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<float> t = parseTime(*first)) {
    word = stepTimeWord(ctx, *t);
  }  // an operand that is no number leaves the word 0 without a message
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

namespace {

// ramp t, i: the time of one step is t divided by the increment's magnitude.
std::uint16_t rampImmediate(AssemblerContext& ctx, float time) {
  const unsigned increment = parseIncrement(ctx);
  if (const unsigned magnitude = decodeIncrement(increment).magnitude; magnitude != 0)
    time = time / static_cast<float>(magnitude);
  const std::uint16_t step = stepTimeWord(ctx, time);
  return static_cast<std::uint16_t>(step | pack(kRampImm, {0, 0, increment}));
}

// ramp x, p, +-y
std::uint16_t rampVariable(AssemblerContext& ctx, std::string_view first) {
  const int x = parseVariable(first);
  if (x < 0) {
    ctx.fail("wrong variable");
    return 0;
  }
  std::array<unsigned, 4> fields{static_cast<unsigned>(x), 0, 0, 0};
  const Operand prescale = ctx.tokens.next();
  if (!prescale) {
    ctx.fail("no prescale");
    return pack(kRampVar, fields);
  }
  fields[1] = prescale->find('1') != std::string_view::npos ? 1 : 0;
  const Operand second = ctx.tokens.next();
  if (!second) {
    ctx.fail("no 2nd argument");
    return pack(kRampVar, fields);
  }
  fields[2] = second->front() == '-' ? 1 : 0;
  // The first character is the sign place, whatever it holds.
  const int y = parseVariable(second->substr(1));
  if (y < 0) {
    ctx.fail("wrong 2nd variable");
  } else {
    fields[3] = static_cast<unsigned>(y);
  }
  return pack(kRampVar, fields);
}

}  // namespace

void encodeRamp(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<float> t = parseTime(*first)) {
    word = rampImmediate(ctx, *t);
  } else {
    word = rampVariable(ctx, *first);
  }
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

}  // namespace nimtor
