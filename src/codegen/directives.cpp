// Directives: .segment names a segment, ds reserves words, dw places one data word.
// ds computes its count from the same token in both passes, so it moves the counter
// alike in both, also when it is in error.
#include "codegen/emit.hpp"
#include "codegen/encoders.hpp"
#include "codegen/reading.hpp"

namespace nimtor {

// .segment name
void encodeSegment(AssemblerContext& ctx, const Mnemonic&, Operand first) {
  ctx.segmentBase = ctx.locationCounter;
  if (!ctx.emitting()) {
    // The sizing pass has every segment before the emitting pass warns about any.
    const Operand name = ctx.tokens.next();
    ctx.segmentStarts.push_back(ctx.locationCounter);
    ctx.segments.add(name.value_or(std::string_view{}), ctx.locationCounter, ctx.lineNumber);
    // Whether this is the first of its name is known once the table has them all.
    ctx.segmentSites.push_back(
        {name.value_or(ctx.mnemonic), ctx.line, ctx.lineNumber, ctx.locationCounter, false});
    return;
  }
  if (first) ctx.operand(OperandKind::Name, *first);
  if (first && isComment(*first))
    ctx.warn(*first, quoted(*first) + " is the segment's name here, not the start of a comment");
  writeAddress(ctx);
  ctx.cell.append(9, ' ');
}

// ds n
void encodeDs(AssemblerContext& ctx, const Mnemonic&, Operand first) {
  const ParsedNumber n = first ? readNumber(ctx, *first) : ParsedNumber{-1, "no data"};
  if (ctx.emitting()) {
    writeAddress(ctx);
    if (!first) {
      ctx.fail("no data");
    } else {
      if (n.value < 0 || !n.clean())
        ctx.fail("data format", *first,
                 n.value < 0 ? quoted(*first) + " is no count of words"
                             : quoted(*first) + " is above 65535");
      ctx.cell.append(4, ' ');
    }
    ctx.cell.append(5, ' ');
    ctx.facts.words = n.value >= 0 ? n.value : 0;
  }
  if (n.value >= 0) ctx.locationCounter += n.value;
}

// dw n
void encodeDw(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  if (countOnly(ctx)) return;
  const ParsedNumber n = first ? readNumber(ctx, *first) : ParsedNumber{-1, "no data"};
  if (n.value < 0) {
    writeAddress(ctx);
    ctx.cell += first ? " XXXX    " : " ????    ";
    if (first) {
      ctx.fail("data format", *first, quoted(*first) + " is no number from 0 to 65535");
    } else {
      ctx.fail("no data");
    }
    ctx.facts.words = 1;
    ++ctx.locationCounter;
    return;
  }
  // A clamped value keeps its "too big number" and is stored as FFFF.
  if (!n.clean()) ctx.fail(n.fault, *first, quoted(*first) + " is above 65535: FFFF is stored");
  emitStatement(ctx, pack(*m.form, {static_cast<unsigned>(n.value)}));
}

}  // namespace nimtor
