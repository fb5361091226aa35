// LED multiplexer statements. The label group encodes a label's absolute address
// (low 7 bits), not relative to the segment as branch does.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "codegen/reading.hpp"
#include "isa/operand_codes.hpp"
#include "runtime/text.hpp"

namespace nimtor {

// mux_ld_start, mux_ld_end, mux_ld_addr, mux_map_start, mux_map_addr label
void encodeMuxLabel(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  unsigned address = 0;
  if (!first) {
    ctx.fail("no label");
  } else if (const std::optional<std::int64_t> value = ctx.findLabel(*first)) {
    address = encodeAddress(*value);
    if (address != *value && ctx.warning())
      ctx.warn(*first, quoted(*first) + " is at " + intToHex(*value, 2) + "h, which " +
                           std::string(m.text) + " cuts to 7 bits: " + intToHex(address, 2) + "h");
  }
  emitStatement(ctx, pack(*m.form, {address}));
}

// mux_sel n
void encodeMuxSel(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  const std::int32_t n = first ? readNumber(ctx, *first).value : -1;
  unsigned led = 0;
  if (n >= 0 && ledNumberAccepted(static_cast<unsigned>(n))) {
    led = static_cast<unsigned>(n);
  } else {
    ctx.fail("LED number outside range", first.value_or(std::string_view{}),
             (first ? quoted(*first) + ": " : std::string{}) +
                 "mux_sel takes 1 to 9 for an LED, 16 for the aux output, 0 for none");
  }
  emitStatement(ctx, pack(*m.form, {led}));
}

}  // namespace nimtor
