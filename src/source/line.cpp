// Line processing. ";" opens a comment only as the first token of a line or right
// after a label; elsewhere it is an operand like any other. A line reports at most one
// error, the last message set, and only in the emitting pass.
#include "source/line.hpp"

#include <algorithm>

#include "codegen/isa.hpp"
#include "output/listing.hpp"
#include "source/line_reader.hpp"

namespace nimtor {

namespace {

// Every form of the instruction set belongs to a mnemonic of the table.
static_assert(std::ranges::all_of(kForms, [](const Form* f) {
  return std::ranges::any_of(kMnemonics, [f](const Mnemonic& m) { return m.text == f->mnemonic; });
}));

// Every line asks for its mnemonic, so the table is found through a hash that is
// collision-free over its 29 texts (checked below); one comparison confirms the match.
constexpr std::size_t mnemonicHash(std::string_view text) {
  const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  return (text.size() + 4u * at(0) + 2u * at(text.size() - 2) + 5u * at(text.size() - 1)) & 63u;
}

struct MnemonicSlots {
  std::array<int, 64> index{};
  bool collisionFree = true;
};

constexpr MnemonicSlots makeMnemonicSlots() {
  MnemonicSlots slots;
  slots.index.fill(-1);
  for (std::size_t i = 0; i < kMnemonics.size(); ++i) {
    int& slot = slots.index[mnemonicHash(kMnemonics[i].text)];
    if (slot >= 0 || kMnemonics[i].text.size() < 2) slots.collisionFree = false;
    slot = static_cast<int>(i);
  }
  return slots;
}

constexpr MnemonicSlots kMnemonicSlots = makeMnemonicSlots();
static_assert(kMnemonicSlots.collisionFree, "pick other factors for mnemonicHash");

bool isComment(std::string_view token) {
  return token.front() == ';';
}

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
  if (text.size() < 2) return nullptr;
  const int index = kMnemonicSlots.index[mnemonicHash(text)];
  if (index < 0) return nullptr;
  const Mnemonic& m = kMnemonics[static_cast<std::size_t>(index)];
  if (m.text.size() != text.size()) return nullptr;
  for (std::size_t i = 0; i < text.size(); ++i)  // short enough that a call to memcmp costs more
    if (m.text[i] != text[i]) return nullptr;
  return m.encode;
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
  const auto colon = std::find(token->begin(), token->end(), ':');
  if (colon != token->end()) {
    // Text after the colon belongs to the label token and is dropped.
    if (!ctx.emitting())
      ctx.defineLabel(token->substr(0, static_cast<std::size_t>(colon - token->begin())));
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
    if (ctx.emitting()) {
      encode(ctx, ctx.tokens.next());
    } else if (encode == encodeDs || encode == encodeSegment) {
      encode(ctx, encode == encodeDs ? ctx.tokens.next() : std::nullopt);
    } else {
      // Every other statement is one word in the sizing pass, operands unread: counted
      // here, which spares the call for most lines of a large source.
      ++ctx.locationCounter;
    }
  } else {
    ctx.fail("wrong syntax");
  }
  if (ctx.emitting()) finishRow(ctx, line);
}

std::int64_t assembleLines(AssemblerContext& ctx, std::string_view text) {
  std::int64_t count = 0;
  LineReader lines(text);
  while (const std::optional<std::string_view> line = lines.next()) {
    if (ctx.emitting()) writeLinePrefix(ctx);
    assembleLine(ctx, *line);
    if (ctx.emitting()) ++ctx.lineNumber;
    ++count;
  }
  return count;
}

}  // namespace nimtor
