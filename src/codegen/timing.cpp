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
#include "source/operands.hpp"

namespace nimtor {

namespace {

constexpr std::int64_t kMaxStepCount = lowBits(kWait.fields[1].width);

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

// The exact time of `ticks` ticks of 1/2048 s, as a time operand reads it back.
std::string exactSeconds(std::int64_t ticks) {
  return stepTimeText(StepTime{0, static_cast<unsigned>(ticks)}, 1);
}

// The totals in ticks that `steps` steps can take nearest `target` ticks: the longest not
// above it and the shortest not below it. A step takes 1 to 31 ticks, or 1 to 31 times 32.
struct Nearest {
  std::optional<std::int64_t> below;
  std::optional<std::int64_t> above;
};
Nearest nearestTotals(double target, unsigned steps) {
  Nearest nearest;
  for (std::int64_t count = 1; count < 2 * kMaxStepCount + 2; ++count) {
    const std::int64_t ticks = count <= kMaxStepCount ? count : (count - kMaxStepCount) * 32;
    const std::int64_t total = ticks * steps;
    if (static_cast<double>(total) <= target) nearest.below = total;
    if (static_cast<double>(total) >= target && !nearest.above) nearest.above = total;
  }
  return nearest;
}

// The largest increment below `magnitude` whose ramp of `time` seconds takes steps of
// more than 0 s and no longer than `time` in all, if any; reckoned as the encoder does.
// Steps of at least a tick leave at most `time` × 2048 of them, so the search starts there.
std::optional<unsigned> largestFitting(float time, unsigned magnitude) {
  const double most = std::floor(static_cast<double>(time) * 2048) + 1;
  for (unsigned m = std::min(magnitude, static_cast<unsigned>(std::min(most, 256.0))); m-- > 1;) {
    const std::optional<StepTime> step = encodeStepTime(time / static_cast<float>(m));
    if (!step || stepTicks(*step) == 0) continue;
    if (static_cast<double>(stepTicks(*step) * m) <= static_cast<double>(time) * 2048) return m;
  }
  return std::nullopt;
}

// What a time that cannot be met leaves: for `steps` steps (0 for a wait) of `written`
// seconds, the exact times nearest it, and for a ramp too short for its steps the
// increment that fits. `time` is the time token as read, `negative` the increment's sign.
std::string nearestTimes(float written, unsigned steps, std::string_view time, bool negative) {
  const unsigned count = std::max(steps, 1u);
  const Nearest nearest = nearestTotals(static_cast<double>(written) * 2048, count);
  if (nearest.below && nearest.above)
    return "; the nearest times " +
           (steps == 0 ? std::string("it runs") : std::to_string(steps) + " steps run") +
           " exactly are " + exactSeconds(*nearest.below) + " s and " +
           exactSeconds(*nearest.above) + " s";
  if (!nearest.above) return {};
  if (steps == 0) return "; the shortest time it runs is " + exactSeconds(*nearest.above) + " s";
  std::string text = "; " + std::to_string(steps) + " steps never take less than " +
                     exactSeconds(*nearest.above) + " s";
  if (const std::optional<unsigned> fits = largestFitting(written, steps))
    text += ", and " + std::string(time) + " s holds at most " + std::to_string(*fits) + " (ramp " +
            std::string(time) + ", " + (negative ? "-" : "") + std::to_string(*fits) + ")";
  return text;
}

// The exact time nearest `written` seconds that `steps` steps (0 for a wait) can take,
// written as a time operand: the mend a timing warning offers.
std::optional<Fix> nearestFix(std::string_view time, float written, unsigned steps) {
  const double target = static_cast<double>(written) * 2048;
  const Nearest nearest = nearestTotals(target, std::max(steps, 1u));
  std::optional<std::int64_t> best = nearest.above;
  if (nearest.below &&
      (!best || target - static_cast<double>(*nearest.below) <= static_cast<double>(*best) - target))
    best = nearest.below;
  if (!best) return std::nullopt;
  return Fix{time, exactSeconds(*best)};
}

// The warnings of a sound wait or ramp `statement` of `steps` steps (0 for a wait), its
// time token `at` read as `written`: a word the engine runs as rst, steps of no time, or
// a duration more than 5 % from the one written.
void warnTiming(AssemblerContext& ctx, std::string_view statement, std::string_view at,
                ParsedTime written, StepTime step, unsigned steps, std::uint16_t word,
                bool negative = false) {
  // A time cut at a comma has its own warning, which says all there is.
  if (!ctx.warning() || ctx.numberSplit) return;
  const std::string text(statement);
  const std::string_view time = at.substr(0, written.length);
  if (word == 0) {
    const bool mendable = written.seconds > 0;
    ctx.warn(at,
             text +
                 " assembles to 0000, which the engine runs as rst: a jump back to the "
                 "start of its segment" +
                 (mendable ? "; the shortest time that is no rst is " + exactSeconds(1) + " s"
                           : std::string{}),
             mendable ? std::optional<Fix>(Fix{time, exactSeconds(1)}) : std::nullopt);
  } else if (step.count == 0) {
    ctx.warn(at,
             text + " has steps of 0 s: its " + std::to_string(steps) +
                 " steps all happen at once" + nearestTimes(written.seconds, steps, time, negative),
             nearestFix(time, written.seconds, steps));
  } else {
    const double actual = static_cast<double>(stepTicks(step) * std::max(steps, 1u)) / 2048;
    const auto wanted = static_cast<double>(written.seconds);
    if (std::fabs(actual - wanted) > 0.05 * wanted)
      ctx.warn(at,
               text + " runs " + seconds(actual) + " s: steps of " +
                   (step.prescale == 1 ? "1/64 s" : "1/2048 s") +
                   nearestTimes(written.seconds, steps, time, negative),
               nearestFix(time, written.seconds, steps));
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
                            ParsedTime written) {
  const float time = written.seconds;
  const Operand incrementToken = ctx.tokens.next();
  const unsigned increment = parseIncrement(ctx, incrementToken);
  const Note incrementFault = ctx.errorNote;
  const bool incrementFailed = ctx.failed();
  const unsigned magnitude = decodeIncrement(increment).magnitude;
  const float stepSeconds = magnitude != 0 ? time / static_cast<float>(magnitude) : time;
  const StepTime step = stepTime(ctx, stepSeconds, timeToken);
  const std::uint16_t word = pack(form, {step.prescale, step.count, increment});
  if (incrementFailed && ctx.errorNote.text != incrementFault.text && !(time < 0)) {
    // "too long time" is the message that stands, but the increment is what went wrong:
    // without one the whole time is a single step.
    ctx.errorNote =
        Note{incrementToken ? incrementFault.at : timeToken,
             (incrementToken ? incrementFault.text : "no increment: " + incrementFault.text) +
                 "; without a usable increment the whole time is a single step, and a step must "
                 "be shorter than 0.5 s",
             {},
             {}};
  }
  if (!ctx.failed()) {
    ctx.facts.timing = Timing{time, step, std::max(magnitude, 1u)};
    warnTiming(ctx, ctx.statementTo(*incrementToken), timeToken, written, step, magnitude, word,
               decodeIncrement(increment).negative);
  }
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
  ctx.operand(OperandKind::Flags, *prescale, fields[1]);
  const Operand second = ctx.tokens.next();
  if (!second) {
    ctx.fail("no 2nd argument");
    return pack(form, fields);
  }
  fields[2] = second->front() == '-' ? 1 : 0;
  // The first character is the sign place, whatever it holds.
  const std::optional<unsigned> y = parseVariable(second->substr(1));
  if (OperandFact* fact = ctx.operand(OperandKind::Variable, *second, y.value_or(0)))
    fact->found = y.has_value();
  if (y) {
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
  } else if (const std::optional<ParsedTime> t = readTime(ctx, *first)) {
    const StepTime step = stepTime(ctx, t->seconds, *first);
    word = pack(*m.form, {step.prescale, step.count});
    if (!ctx.failed()) {
      ctx.facts.timing = Timing{t->seconds, step, 1};
      warnTiming(ctx, ctx.statementTo(*first), *first, *t, step, 0, word);
    }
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
  } else if (const std::optional<ParsedTime> t = readTime(ctx, *first)) {
    word = rampImmediate(ctx, *m.form, *first, *t);
  } else {
    word = rampVariable(ctx, *m.variableForm, *first);
  }
  emitStatement(ctx, word);
}

}  // namespace nimtor
