// Line processing. ";" opens a comment only as the first token of a line or right
// after a label; elsewhere it is an operand like any other. A line reports at most one
// error, the last message set, and only in the emitting pass.
#include "source/line.hpp"

#include <algorithm>

#include "codegen/isa.hpp"
#include "output/listing.hpp"

namespace nimtor {

namespace {

// Every form of the instruction set belongs to a mnemonic of the table.
static_assert(std::ranges::all_of(kForms, [](const Form* f) {
  return std::ranges::any_of(kMnemonics, [f](const Mnemonic& m) { return m.text == f->mnemonic; });
}));

bool isComment(std::string_view token) { return token.front() == ';'; }

void finishRow(AssemblerContext& ctx, std::string_view line) {
  writeSourceEcho(ctx, line);
  if (!ctx.failed()) return;
  writeErrorLine(ctx);
  if (ctx.console != nullptr) {
    *ctx.console << "line " << ctx.lineNumber << " error: " << ctx.errorMessage << '\n';
    ctx.console->flush();
  }
  ++ctx.errorCount;
}

}  // namespace

Encoder findMnemonic(std::string_view text) {
  for (const Mnemonic& m : kMnemonics)
    if (m.text == text) return m.encode;
  return nullptr;
}

void assembleLine(AssemblerContext& ctx, std::string_view line) {
  ctx.errorMessage = {};
  ctx.tokens = Tokenizer(line);
  std::optional<std::string_view> token = ctx.tokens.next();
  if (!token || isComment(*token)) {
    if (ctx.emitting()) {
      writeBlankCell(ctx);
      finishRow(ctx, line);
    }
    return;
  }
  if (const std::size_t colon = token->find(':'); colon != std::string_view::npos) {
    // Text after the colon belongs to the label token and is dropped.
    if (!ctx.emitting()) ctx.labels.addObject(token->substr(0, colon), ctx.locationCounter);
    token = ctx.tokens.next();
    if (!token || isComment(*token)) {
      if (ctx.emitting()) {
        writeLabelCell(ctx);
        writeSourceEcho(ctx, line);
      }
      return;
    }
  }
  if (const Encoder encode = findMnemonic(*token)) {
    ctx.errorMessage = {};
    encode(ctx, ctx.tokens.next());
  } else {
    ctx.fail("wrong syntax");
  }
  if (ctx.emitting()) finishRow(ctx, line);
}

}  // namespace nimtor
