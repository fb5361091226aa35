// LED multiplexer statements. The label group encodes a label's absolute address
// (low 7 bits), not relative to the segment as branch does.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "isa/operand_codes.hpp"
#include "source/operands.hpp"

namespace nimtor {

// mux_ld_start, mux_ld_end, mux_ld_addr, mux_map_start, mux_map_addr label
void encodeMuxLabel(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  unsigned address = 0;
  if (!first) {
    ctx.fail("no label");
  } else if (const std::optional<std::int64_t> value = ctx.findLabel(*first)) {
    address = encodeAddress(*value);
  }
  emitStatement(ctx, pack(*m.form, {address}));
}

// mux_sel n
void encodeMuxSel(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  const std::int32_t n = first ? parseNumber(*first).value : -1;
  unsigned led = 0;
  if (n >= 0 && ledNumberAccepted(static_cast<unsigned>(n))) {
    led = static_cast<unsigned>(n);
  } else {
    ctx.fail("LED number outside range");
  }
  emitStatement(ctx, pack(*m.form, {led}));
}

}  // namespace nimtor
