// Directives: .segment names a segment, ds reserves words, dw places one data word.
// ds computes its count from the same token in both passes, so it moves the counter
// alike in both, also when it is in error.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "source/operands.hpp"

namespace nimtor {

// .segment name
void encodeSegment(AssemblerContext& ctx, const Mnemonic&, Operand first) {
  ctx.segmentBase = ctx.locationCounter;
  if (!ctx.emitting()) return;
  ctx.segments.add(first.value_or(std::string_view{}), ctx.locationCounter);
  writeAddress(ctx);
  ctx.cell.append(9, ' ');
}

// ds n
void encodeDs(AssemblerContext& ctx, const Mnemonic&, Operand first) {
  const ParsedNumber n = first ? parseNumber(*first) : ParsedNumber{-1, "no data"};
  if (ctx.emitting()) {
    writeAddress(ctx);
    if (!first) {
      ctx.fail("no data");
    } else {
      if (n.value < 0 || !n.clean()) ctx.fail("data format");
      ctx.cell.append(4, ' ');
    }
    ctx.cell.append(5, ' ');
  }
  if (n.value >= 0) ctx.locationCounter += n.value;
}

// dw n
void encodeDw(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  const ParsedNumber n = first ? parseNumber(*first) : ParsedNumber{-1, "no data"};
  if (n.value < 0) {
    writeAddress(ctx);
    ctx.cell += first ? " XXXX    " : " ????    ";
    ctx.fail(first ? "data format" : "no data");
    ++ctx.locationCounter;
    return;
  }
  // A clamped value keeps its "too big number" and is stored as FFFF.
  if (!n.clean()) ctx.fail(n.fault);
  emitStatement(ctx, pack(*m.form, {static_cast<unsigned>(n.value)}));
}

}  // namespace nimtor
