// wait and ramp. Times are single-precision values: below 1/64 s they count steps of
// 1/2048 s, from 1/64 s up to 0.5 s steps of 1/64 s (the prescale bit), both limited to
// 31 steps; anything else is "too long time". What a time assembles to can be far from
// what was written, and the warnings here say so.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "codegen/reading.hpp"
#include "isa/operand_codes.hpp"

namespace nimtor {

namespace {

// The prescale and step count of `seconds`, or zeros with "too long time".
StepTime stepTime(AssemblerContext& ctx, float seconds, std::string_view token) {
  const std::optional<StepTime> time = encodeStepTime(seconds);
  if (!time) {
    ctx.fail("too long time", token,
             seconds < 0 ? "a time is never negative"
                         : "a step of 0.5 s or more: the longest step is 31/64 s (0.484375 s)");
  }
  return time.value_or(StepTime{});
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The warnings of a sound wait or ramp `statement` of `steps` steps (0 for a wait), its
// time token `at` written as `written` seconds: a word the engine runs as rst, steps of
// no time, or a duration more than 5 % from the one written.
void warnTiming(AssemblerContext& ctx, std::string_view statement, std::string_view at,
                float written, StepTime step, unsigned steps, std::uint16_t word) {
  if (!ctx.warning()) return;
  const std::string text(statement);
  if (word == 0) {
    ctx.warn(at, text +
                     " assembles to 0000, which the engine runs as rst: a jump back to the "
                     "start of its segment");
  } else if (step.count == 0) {
    ctx.warn(
        at, text + " has steps of 0 s: its " + std::to_string(steps) + " steps all happen at once");
  } else {
    const double actual = static_cast<double>(stepTicks(step) * std::max(steps, 1u)) / 2048;
    if (std::fabs(actual - static_cast<double>(written)) > 0.05 * static_cast<double>(written))
      ctx.warn(at, text + " runs " + seconds(actual) + " s: steps of " +
                       (step.prescale == 1 ? "1/64 s" : "1/2048 s"));
  }
}

// The 9-bit increment code of `token`, or 0 with a message.
unsigned parseIncrement(AssemblerContext& ctx, Operand token) {
  if (!token) {
    ctx.fail("no increment", {}, "ramp t, i takes an increment i from -255 to 255");
    return 0;
  }
  const std::optional<std::int64_t> value = readDecimal(ctx, *token);
  if (!value) {
    ctx.fail("wrong increment format", *token, quoted(*token) + " is no whole number");
    return 0;
  }
  const std::optional<unsigned> code = encodeIncrement(*value);
  if (!code)
    ctx.fail("increment out of range", *token,
             quoted(*token) + ": increments run from -255 to 255");
  return code.value_or(0);
}

// ramp t, i: the time of one step is t divided by the increment's magnitude.
std::uint16_t rampImmediate(AssemblerContext& ctx, const Form& form, std::string_view timeToken,
                            float time) {
  const Operand incrementToken = ctx.tokens.next();
  const unsigned increment = parseIncrement(ctx, incrementToken);
  const unsigned magnitude = decodeIncrement(increment).magnitude;
  const float stepSeconds = magnitude != 0 ? time / static_cast<float>(magnitude) : time;
  const StepTime step = stepTime(ctx, stepSeconds, timeToken);
  const std::uint16_t word = pack(form, {step.prescale, step.count, increment});
  if (!ctx.failed())
    warnTiming(ctx, ctx.statementTo(*incrementToken), timeToken, time, step, magnitude, word);
  return word;
}

// ramp x, p, +-y
std::uint16_t rampVariable(AssemblerContext& ctx, const Form& form, std::string_view first) {
  const std::optional<unsigned> x = readVariable(ctx, first);
  if (!x) return 0;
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
    ctx.fail("wrong 2nd variable", *second,
             quoted(*second) + ": a sign and a variable, as +rb or -rb");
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
  } else if (const std::optional<float> t = readTime(ctx, *first)) {
    const StepTime step = stepTime(ctx, *t, *first);
    word = pack(*m.form, {step.prescale, step.count});
    if (!ctx.failed()) warnTiming(ctx, ctx.statementTo(*first), *first, *t, step, 0, word);
  } else {
    // An operand that is no number leaves the word 0 without a message.
    ctx.warn(*first,
             quoted(*first) + " is no time: wait assembles to 0000, which the engine runs as rst");
  }
  emitStatement(ctx, word);
}

// ramp t, i / ramp x, p, +-y
void encodeRamp(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::uint16_t word = 0;
  if (!first) {
    ctx.fail("no argument");
  } else if (const std::optional<float> t = readTime(ctx, *first)) {
    word = rampImmediate(ctx, *m.form, *first, *t);
  } else {
    word = rampVariable(ctx, *m.variableForm, *first);
  }
  emitStatement(ctx, word);
}

}  // namespace nimtor
