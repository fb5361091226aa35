// Line dispatch: a label token, a comment, or a mnemonic and its encoder; then what the
// line left unsaid: operands never read, a comment read as an operand, a label defined
// twice.
#include "asm/line.hpp"

#include "asm/mnemonics.hpp"
#include "codegen/reading.hpp"
#include "output/listing.hpp"
#include "runtime/spelling.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The sizing pass adds the labels with their lines; the emitting pass warns on the lines
// that define a label again.
void defineLabel(AssemblerContext& ctx, std::string_view name) {
  if (!ctx.emitting()) {
    ctx.labels.add(name, ctx.locationCounter, ctx.lineNumber);
    return;
  }
  if (ctx.warning() && ctx.labels.repeatedAt(ctx.lineNumber))
    ctx.warn(name, "label " + quoted(name) + " is defined again: the first definition, at " +
                       intToHex(ctx.labels.valueOf(name).value_or(0), 2) + ", counts");
}

void failUnknownStatement(AssemblerContext& ctx, std::string_view token) {
  if (!ctx.emitting()) {
    ctx.fail("wrong syntax", token);
    return;
  }
  std::string text = quoted(token) + " is no statement";
  std::optional<Fix> fix;
  if (ctx.explain) {
    ClosestSpelling closest(token);
    for (const Mnemonic& m : kMnemonics) closest.consider(m.text);
    if (const std::optional<std::string_view> best = closest.best()) {
      text += "; did you mean " + quoted(*best) + "?";
      fix = Fix{token, std::string(*best)};
    }
  }
  ctx.fail("wrong syntax", token, std::move(text), std::move(fix));
}

// Whether the tokens the encoder read include a ";" token. When it read on past it or
// failed, the comment was taken for operands.
bool commentRead(AssemblerContext& ctx, const Mnemonic& m, std::string_view read) {
  if (read.find(';') == std::string_view::npos) return false;
  Tokenizer tokens(read);
  Operand comment;
  bool readPast = false;
  while (const Operand token = tokens.next()) {
    if (comment) readPast = true;
    if (!comment && isComment(*token)) comment = token;
  }
  if (comment && (readPast || ctx.failed()))
    ctx.warn(*comment,
             quoted(*comment) + " is read as an operand of " + std::string(m.text) +
                 ", not as a comment: a comment comes after all of a statement's operands");
  return comment.has_value();
}

// Tokens after the last operand the encoder read, up to a comment.
void warnUnread(AssemblerContext& ctx, const Mnemonic& m, Operand first) {
  Operand unread = ctx.tokens.next();
  if (m.form != nullptr && m.form->fields[0].kind == Slot::None && first) unread = first;
  if (!unread || isComment(*unread)) return;
  std::string_view last = *unread;
  Tokenizer rest(ctx.line.substr(static_cast<std::size_t>(unread->data() - ctx.line.data())));
  while (const Operand token = rest.next()) {
    if (isComment(*token)) break;
    last = *token;
  }
  const auto size = static_cast<std::size_t>(last.data() + last.size() - unread->data());
  ctx.warn(*unread, quoted(std::string_view(unread->data(), size)) +
                        " is not read: the statement is " + std::string(m.usage) +
                        "; a comment starts with ;");
}

// "loop:int" is one token, all of it the label's: the statement after the colon is lost.
void warnDropped(AssemblerContext& ctx, std::string_view token, std::size_t colon) {
  const std::string_view label = token.substr(0, colon);
  const std::string_view dropped = token.substr(colon + 1);
  ctx.warn(dropped, std::string(findMnemonic(dropped) != nullptr ? "the statement " : "") +
                        quoted(dropped) + " is lost: " + quoted(token) +
                        " is one token, read as the label " + quoted(label) +
                        " alone; put a space after the colon, as " + std::string(label) + ": " +
                        std::string(dropped));
}

}  // namespace

void assembleLine(AssemblerContext& ctx, std::string_view line) {
  ctx.errorMessage = {};
  ctx.errorNote = {};
  ctx.warnings.clear();
  ctx.numberSplit = false;
  ctx.cell.clear();
  ctx.line = line;
  ctx.mnemonic = {};
  ctx.tokens = Tokenizer(line);
  ctx.facts.clear();
  if (ctx.lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    ctx.warn(line.substr(0, kByteOrderMark.size()),
             "the source starts with a UTF-8 byte order mark, which is read as part of the first "
             "line's first token");
  Operand token = ctx.tokens.next();
  if (!token || isComment(*token)) {
    if (ctx.emitting()) ctx.cell = kBlankCell;
    return;
  }
  if (const std::size_t colon = token->find(':'); colon != std::string_view::npos) {
    // Text after the colon belongs to the label token and is dropped.
    defineLabel(ctx, token->substr(0, colon));
    ctx.facts.label = token->substr(0, colon);
    ctx.facts.address = ctx.locationCounter;
    if (const std::string_view dropped = token->substr(colon + 1);
        ctx.warning() && !dropped.empty() && !isComment(dropped))
      warnDropped(ctx, *token, colon);
    token = ctx.tokens.next();
    if (!token || isComment(*token)) {
      if (ctx.emitting()) {
        appendLabelCell(ctx.cell, ctx.locationCounter);
        ctx.facts.listed = true;
      }
      return;
    }
  }
  ctx.mnemonic = *token;
  const Mnemonic* m = findMnemonic(*token);
  if (m == nullptr) {
    failUnknownStatement(ctx, *token);
    return;
  }
  // The sizing pass reads only the count of a ds; no other line needs its operand there.
  const bool readsOperand = ctx.emitting() || m->encode == encodeDs;
  const Operand first = readsOperand ? ctx.tokens.next() : std::nullopt;
  m->encode(ctx, *m, first);
  if (!ctx.emitting()) return;
  ctx.facts.statement = m;
  // A statement without operands reads none, whatever token follows it.
  const bool noOperands = m->form != nullptr && m->form->fields[0].kind == Slot::None;
  ctx.facts.readEnd = noOperands ? token->data() + token->size() : ctx.tokens.rest().data();
  if (ctx.warning()) {
    const std::string_view rest = ctx.tokens.rest();
    const char* operands = token->data() + token->size();
    // Text after a comment token the encoder read was meant as the comment's.
    // After an error or a number cut at a comma, the tokens left over are its consequence.
    if (!commentRead(
            ctx, *m,
            std::string_view(operands, static_cast<std::size_t>(rest.data() - operands))) &&
        !ctx.failed() && !ctx.numberSplit)
      warnUnread(ctx, *m, first);
  }
  if (ctx.failed() && ctx.errorNote.at.empty()) ctx.errorNote.at = *token;
  if (ctx.failed() && ctx.errorNote.text.empty())
    ctx.errorNote.text = "usage: " + std::string(m->usage);
}

}  // namespace nimtor
