// Flow control. branch encodes its target relative to the current segment (7 bits);
// the conditional jumps encode a forward skip count (5 bits) from the jump's own
// address, whatever the segment.
#include <algorithm>

#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "codegen/reading.hpp"
#include "isa/operand_codes.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

bool has(std::string_view token, char c) {
  return token.find(c) != std::string_view::npos;
}

// branch counts its target from the start of the segment it stands in, so a label in
// another segment names some other word.
void warnOutsideSegment(AssemblerContext& ctx, std::string_view label, std::int64_t address) {
  if (!ctx.warning()) return;
  const auto next =
      std::upper_bound(ctx.segmentStarts.begin(), ctx.segmentStarts.end(), ctx.segmentBase);
  const bool before = address < ctx.segmentBase;
  if (!before && (next == ctx.segmentStarts.end() || address < *next)) return;
  ctx.warn(label, quoted(label) + " (" + intToHex(address, 2) + ") lies " +
                      (before ? "before" : "after") + " the segment of this branch, which " +
                      "counts its target from the segment's start (" +
                      intToHex(ctx.segmentBase, 2) + ")");
}

// The word of a conditional jump: its variables and forward skip count, built as far as
// the operands allow, with at most one message.
std::uint16_t jumpWord(AssemblerContext& ctx, const Form& jump, Operand first) {
  std::array<unsigned, 4> fields{};  // first variable, second variable, skip count
  constexpr std::string_view kMissing[] = {"no variables", "no data"};
  Operand token = first;
  for (std::size_t i = 0; i < 2; ++i) {
    if (i == 1) token = ctx.tokens.next();
    if (!token) {
      ctx.fail(kMissing[i]);
      return pack(jump, fields);
    }
    const std::optional<unsigned> variable = readVariable(ctx, *token);
    if (!variable) return pack(jump, fields);
    fields[i] = *variable;
  }
  const Operand label = ctx.tokens.next();
  if (!label) {
    ctx.fail("no label");
    return pack(jump, fields);
  }
  if (const std::optional<std::int64_t> address = ctx.findLabel(*label)) {
    const std::int64_t skip = encodeSkip(*address, ctx.locationCounter);
    if (skip < 0) {
      ctx.fail("only forward jump allowed", *label,
               quoted(*label) + " is " + std::to_string(-skip) +
                   " words back from the word after the jump; a jump only skips forward");
    } else if (skip > kMaxSkip) {
      ctx.fail("too long jump", *label,
               quoted(*label) + " is " + std::to_string(skip) +
                   " words past the word after the jump; a jump skips at most 31");
    } else {
      fields[2] = static_cast<unsigned>(skip);
    }
  }
  return pack(jump, fields);
}

}  // namespace

// rst, int and the mux statements without operands; operand tokens are ignored.
void encodeFixed(AssemblerContext& ctx, const Mnemonic& m, Operand) {
  if (countOnly(ctx)) return;
  emitStatement(ctx, m.form->base);
}

// end [i] [r]: each of up to two flag tokens sets i if it holds an 'i', else r if it
// holds an 'r'.
void encodeEnd(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::array<unsigned, 4> flags{};
  const auto examine = [&](std::string_view token) {
    OperandFact* fact = ctx.operand(OperandKind::Flags, token);
    if (has(token, 'i')) {
      flags[0] = 1;
    } else if (has(token, 'r')) {
      flags[1] = 1;
    } else {
      ctx.fail("wrong argument", token, quoted(token) + ": end takes the flags i and r");
      if (fact != nullptr) fact->found = false;
    }
  };
  if (first && !isComment(*first)) {
    examine(*first);
    if (const Operand second = ctx.tokens.next(); second && !isComment(*second)) examine(*second);
  }
  emitStatement(ctx, pack(*m.form, flags));
}

// trigger w..., s...: a token starting with w or s selects engines 1, 2, 3 and e of its
// set by the characters it contains anywhere.
void encodeTrigger(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  std::array<unsigned, 4> sets{};  // w e, w 1-3, s e, s 1-3
  const auto examine = [&](std::string_view token) {
    const char kind = token.front();
    const unsigned engines =
        (has(token, '1') ? 1u : 0u) | (has(token, '2') ? 2u : 0u) | (has(token, '3') ? 4u : 0u);
    const bool selects = (kind == 'w' || kind == 's') && (engines != 0 || has(token, 'e'));
    if (OperandFact* fact = ctx.operand(OperandKind::Flags, token)) fact->found = selects;
    if (selects) {
      const std::size_t at = kind == 'w' ? 0 : 2;
      if (has(token, 'e')) sets[at] = 1;
      sets[at + 1] |= engines;
    } else if (!isComment(token)) {
      // A comment token has a warning of its own where it matters.
      ctx.warn(token, quoted(token) +
                          " selects nothing: a selector starts with w (wait for) or s (send to), "
                          "in lower case, and holds 1, 2, 3 or e");
    }
  };
  if (!first) {
    ctx.fail("no argument");
  } else {
    examine(*first);
    if (const Operand second = ctx.tokens.next()) examine(*second);
  }
  emitStatement(ctx, pack(*m.form, sets));
}

// branch n, label / branch x, label
void encodeBranch(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  const Form* form = m.variableForm;
  unsigned head = 0;  // the variable or the loop count
  if (!first) {
    ctx.fail("no argument");
    emitStatement(ctx, m.form->base);
    return;
  }
  if (const std::optional<unsigned> x = noteVariable(ctx, *first)) {
    head = *x;
  } else if (const ParsedNumber n = readNumber(ctx, *first); n.value >= 0 && n.value <= 63) {
    form = m.form;
    head = static_cast<unsigned>(n.value);
  } else {
    ctx.fail("wrong loops number", *first,
             quoted(*first) + ": branch takes a loop count from 0 to 63 or a variable");
    emitStatement(ctx, m.form->base);
    return;
  }
  unsigned target = 0;
  if (const Operand label = ctx.tokens.next(); !label) {
    ctx.fail("no label");
  } else if (const std::optional<std::int64_t> address = ctx.findLabel(*label)) {
    target = encodeTarget(*address, ctx.segmentBase);
    warnOutsideSegment(ctx, *label, *address);
  }
  emitStatement(ctx, pack(*form, {head, target}));
}

// jne / je / jl / jge x, y, label
void encodeJump(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  emitStatement(ctx, jumpWord(ctx, *m.form, first));
}

}  // namespace nimtor
