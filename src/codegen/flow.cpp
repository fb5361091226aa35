// Flow control. branch encodes its target relative to the current segment (7 bits);
// the conditional jumps encode a forward skip count (5 bits) from the jump's own
// address, whatever the segment.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "isa/operand_codes.hpp"
#include "source/operands.hpp"

namespace nimtor {

namespace {

bool isComment(std::string_view token) {
  return token.front() == ';';
}
bool has(std::string_view token, char c) {
  return token.find(c) != std::string_view::npos;
}

void emitWithCell(AssemblerContext& ctx, std::uint16_t word) {
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

void encodeJump(AssemblerContext& ctx, const Operand& first, const Form& jump) {
  if (countOnly(ctx)) return;
  emitWithCell(ctx, parseJumpOperands(ctx, first, jump));
}

}  // namespace

void encodeRst(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kRst.base);
}
void encodeInt(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kInt.base);
}

// end [i] [r]: each of up to two flag tokens sets i if it holds an 'i', else r if it
// holds an 'r'.
void encodeEnd(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  std::array<unsigned, 4> flags{};
  const auto examine = [&](std::string_view token) {
    if (has(token, 'i')) {
      flags[0] = 1;
    } else if (has(token, 'r')) {
      flags[1] = 1;
    } else {
      ctx.fail("wrong argument");
    }
  };
  if (first && !isComment(*first)) {
    examine(*first);
    if (const Operand second = ctx.tokens.next(); second && !isComment(*second)) examine(*second);
  }
  emitWithCell(ctx, pack(kEnd, flags));
}

// trigger w..., s...: a token starting with w or s selects engines 1, 2, 3 and e of its
// set by the characters it contains anywhere.
void encodeTrigger(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  std::array<unsigned, 4> sets{};  // w e, w 1-3, s e, s 1-3
  const auto examine = [&](std::string_view token) {
    const char kind = token.front();
    if (kind != 'w' && kind != 's') return;
    const std::size_t at = kind == 'w' ? 0 : 2;
    if (has(token, 'e')) sets[at] = 1;
    sets[at + 1] |=
        (has(token, '1') ? 1u : 0u) | (has(token, '2') ? 2u : 0u) | (has(token, '3') ? 4u : 0u);
  };
  if (!first) {
    ctx.fail("no argument");
  } else {
    examine(*first);
    if (const Operand second = ctx.tokens.next()) examine(*second);
  }
  emitWithCell(ctx, pack(kTrigger, sets));
}

// branch n, label / branch x, label
void encodeBranch(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  if (!first) {
    ctx.fail("no argument");
    emitWithCell(ctx, kBranchLoop.base);
    return;
  }
  const Form* form = &kBranchVar;
  unsigned head = 0;  // the variable or the loop count
  if (const int x = parseVariable(*first); x >= 0) {
    head = static_cast<unsigned>(x);
  } else if (const std::int32_t n = parseNumber(ctx, *first); n >= 0 && n <= 63) {
    form = &kBranchLoop;
    head = static_cast<unsigned>(n);
  } else {
    ctx.fail("wrong loops number");
    emitWithCell(ctx, kBranchLoop.base);
    return;
  }
  unsigned target = 0;
  if (const Operand label = ctx.tokens.next(); !label) {
    ctx.fail("no label");
  } else if (const std::optional<std::int64_t> address = ctx.findLabel(*label); !address) {
    ctx.fail("label not found");
  } else {
    target = encodeTarget(*address, ctx.segmentBase);
  }
  emitWithCell(ctx, pack(*form, {head, target}));
}

std::uint16_t parseJumpOperands(AssemblerContext& ctx, const Operand& first, const Form& jump) {
  std::array<unsigned, 4> fields{};  // first variable, second variable, skip count
  const auto built = [&] { return pack(jump, fields); };
  if (!first) {
    ctx.fail("no variables");
    return built();
  }
  const int x = parseVariable(*first);
  if (x < 0) {
    ctx.fail("wrong variable");
    return built();
  }
  fields[0] = static_cast<unsigned>(x);
  const Operand second = ctx.tokens.next();
  if (!second) {
    ctx.fail("no data");
    return built();
  }
  const int y = parseVariable(*second);
  if (y < 0) {
    ctx.fail("wrong variable");
    return built();
  }
  fields[1] = static_cast<unsigned>(y);
  const Operand label = ctx.tokens.next();
  if (!label) {
    ctx.fail("no label");
    return built();
  }
  const std::optional<std::int64_t> address = ctx.findLabel(*label);
  if (!address) {
    ctx.fail("label not found");
    return built();
  }
  const std::int64_t skip = encodeSkip(*address, ctx.locationCounter);
  if (skip < 0) {
    ctx.fail("only forward jump allowed");
  } else if (skip > kMaxSkip) {
    ctx.fail("too long jump");
  } else {
    fields[2] = static_cast<unsigned>(skip);
  }
  return built();
}

void encodeJne(AssemblerContext& ctx, const Operand& first) {
  encodeJump(ctx, first, kJne);
}
void encodeJe(AssemblerContext& ctx, const Operand& first) {
  encodeJump(ctx, first, kJe);
}
void encodeJl(AssemblerContext& ctx, const Operand& first) {
  encodeJump(ctx, first, kJl);
}
void encodeJge(AssemblerContext& ctx, const Operand& first) {
  encodeJump(ctx, first, kJge);
}

}  // namespace nimtor
