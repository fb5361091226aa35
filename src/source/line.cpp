// Line processing. ";" opens a comment only as the first token of a line or right
// after a label; elsewhere it is an operand like any other. A line reports at most one
// error, the last message set, and only in the emitting pass.
#include "source/line.hpp"

#include <algorithm>

#include "isa/isa.hpp"
#include "output/listing.hpp"
#include "runtime/short_text.hpp"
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

struct MnemonicSlot {
  std::size_t size = 0;  // 0: no mnemonic hashes here
  ShortText text;
  Encoder encode = nullptr;
};

struct MnemonicSlots {
  std::array<MnemonicSlot, 64> slots{};
  bool collisionFree = true;
};

constexpr MnemonicSlots makeMnemonicSlots() {
  MnemonicSlots table;
  for (const Mnemonic& m : kMnemonics) {
    MnemonicSlot& slot = table.slots[mnemonicHash(m.text)];
    if (slot.size != 0 || !ShortText::fits(m.text.size())) table.collisionFree = false;
    slot = {m.text.size(), ShortText::of(m.text), m.encode};
  }
  return table;
}

constexpr MnemonicSlots kMnemonicSlots = makeMnemonicSlots();
static_assert(kMnemonicSlots.collisionFree, "pick other factors for mnemonicHash");

std::optional<std::size_t> findColon(std::string_view token) {
  if (ShortText::fits(token.size())) return ShortText::of(token).find(':', token.size());
  const std::size_t at = token.find(':');
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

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
  if (!ShortText::fits(text.size())) return nullptr;
  const MnemonicSlot& slot = kMnemonicSlots.slots[mnemonicHash(text)];
  if (slot.size != text.size() || !(ShortText::of(text) == slot.text)) return nullptr;
  return slot.encode;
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
  if (const std::optional<std::size_t> colon = findColon(*token)) {
    // Text after the colon belongs to the label token and is dropped.
    if (!ctx.emitting()) ctx.defineLabel(token->substr(0, *colon));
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
    // In the sizing pass only ds reads its operand, so no other line needs the token.
    const bool readsOperand = ctx.emitting() || encode == encodeDs;
    encode(ctx, readsOperand ? ctx.tokens.next() : std::nullopt);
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
