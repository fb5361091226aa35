// Line dispatch: a label token, a comment, or a mnemonic and its encoder.
#include "asm/line.hpp"

#include "asm/mnemonics.hpp"
#include "output/listing.hpp"

namespace nimtor {

void assembleLine(AssemblerContext& ctx, std::string_view line) {
  ctx.errorMessage = {};
  ctx.cell.clear();
  ctx.tokens = Tokenizer(line);
  Operand token = ctx.tokens.next();
  if (!token || isComment(*token)) {
    if (ctx.emitting()) ctx.cell = kBlankCell;
    return;
  }
  if (const std::size_t colon = token->find(':'); colon != std::string_view::npos) {
    // Text after the colon belongs to the label token and is dropped.
    if (!ctx.emitting()) ctx.labels.add(token->substr(0, colon), ctx.locationCounter);
    token = ctx.tokens.next();
    if (!token || isComment(*token)) {
      if (ctx.emitting()) appendLabelCell(ctx.cell, ctx.locationCounter);
      return;
    }
  }
  if (const Mnemonic* m = findMnemonic(*token)) {
    m->encode(ctx, *m, ctx.tokens.next());
  } else {
    ctx.fail("wrong syntax");
  }
}

}  // namespace nimtor
