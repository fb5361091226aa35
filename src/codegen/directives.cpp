// Directives: .segment names a segment, ds reserves words, dw places one data word.
// ds computes its count from the same token in both passes, so it moves the counter
// alike in both, also when it is in error.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "source/operands.hpp"

namespace nimtor {

// .segment name
void encodeSegment(AssemblerContext& ctx, const Operand& first) {
  ctx.segmentBase = ctx.locationCounter;
  if (!ctx.emitting()) return;
  ctx.segments.addObject(first.value_or(std::string_view{}), ctx.locationCounter);
  writeAddressField(ctx);
  ctx.list.spaces(9);
}

// ds n
void encodeDs(AssemblerContext& ctx, const Operand& first) {
  if (!ctx.emitting()) {
    // Messages of this pass are never reported.
    if (first) {
      const std::int32_t n = parseNumber(ctx, *first);
      if (n >= 0) ctx.locationCounter += n;
    }
    return;
  }
  writeAddressField(ctx);
  std::int32_t n = -1;
  if (first) {
    n = parseNumber(ctx, *first);
    if (n < 0 || ctx.failed()) ctx.fail("data format");
    ctx.list.spaces(4);
  } else {
    ctx.fail("no data");
  }
  ctx.list.spaces(5);
  if (n >= 0) ctx.locationCounter += n;
}

// dw n
void encodeDw(AssemblerContext& ctx, const Operand& first) {
  if (countOnly(ctx)) return;
  writeAddressField(ctx);
  if (!first) {
    ctx.list.put(" ????    ");
    ctx.fail("no data");
    skipWord(ctx);
    return;
  }
  const std::int32_t value = parseNumber(ctx, *first);
  if (value < 0) {
    ctx.list.put(" XXXX    ");
    ctx.fail("data format");
    skipWord(ctx);
    return;
  }
  // A clamped value keeps its "too big number" and is stored as FFFF.
  ctx.list.put(' ');
  ctx.list.hex(value, 4);
  ctx.list.spaces(4);
  emitWord(ctx, pack(kDw, {static_cast<unsigned>(value)}));
}

}  // namespace nimtor
