// LED multiplexer statements. The label group encodes a label's absolute address
// (low 7 bits), not relative to the segment as branch does.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "isa/operand_codes.hpp"
#include "source/operands.hpp"

namespace nimtor {

namespace {

// mux_..._start/end/addr label
void encodeMuxLabel(AssemblerContext& ctx, const Operand& first, const Form& form) {
  if (countOnly(ctx)) return;
  unsigned address = 0;
  if (!first) {
    ctx.fail("no label");
  } else if (const std::optional<std::int64_t> value = ctx.findLabel(*first); !value) {
    ctx.fail("label not found");
  } else {
    address = encodeAddress(*value);
  }
  const std::uint16_t word = pack(form, {address});
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

}  // namespace

void encodeMuxLdStart(AssemblerContext& ctx, const Operand& first) {
  encodeMuxLabel(ctx, first, kMuxLdStart);
}
void encodeMuxLdEnd(AssemblerContext& ctx, const Operand& first) {
  encodeMuxLabel(ctx, first, kMuxLdEnd);
}
void encodeMuxLdAddr(AssemblerContext& ctx, const Operand& first) {
  encodeMuxLabel(ctx, first, kMuxLdAddr);
}
void encodeMuxMapStart(AssemblerContext& ctx, const Operand& first) {
  encodeMuxLabel(ctx, first, kMuxMapStart);
}
void encodeMuxMapAddr(AssemblerContext& ctx, const Operand& first) {
  encodeMuxLabel(ctx, first, kMuxMapAddr);
}

// mux_sel n
void encodeMuxSel(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  const std::int32_t n = first ? parseNumber(ctx, *first) : -1;
  unsigned led = 0;
  if (n >= 0 && ledNumberAccepted(static_cast<unsigned>(n))) {
    led = static_cast<unsigned>(n);
  } else {
    ctx.fail("LED number outside range");
  }
  const std::uint16_t word = pack(kMuxSel, {led});
  writeInstructionCell(ctx, word);
  emitWord(ctx, word);
}

void encodeMuxClr(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kMuxClr.base);
}
void encodeMuxLdNext(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kMuxLdNext.base);
}
void encodeMuxLdPrev(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kMuxLdPrev.base);
}
void encodeMuxMapNext(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kMuxMapNext.base);
}
void encodeMuxMapPrev(AssemblerContext& ctx, const Operand&) {
  emitFixed(ctx, kMuxMapPrev.base);
}

}  // namespace nimtor
