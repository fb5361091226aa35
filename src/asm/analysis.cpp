// The analysis is gathered from the emitting pass as a sink like any other, so a run that
// streams its listing to a file and one that keeps everything see the same lines.
#include "asm/analysis.hpp"

#include <algorithm>

#include "asm/mnemonics.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {

namespace {

// Where a view into the source starts in it.
std::size_t offsetIn(std::string_view source, std::string_view part) {
  return static_cast<std::size_t>(part.data() - source.data());
}

TextRange rangeOf(std::string_view source, std::string_view part) {
  const std::size_t begin = offsetIn(source, part);
  return {begin, begin + part.size()};
}

// The tokens of a line and what each is: the label token, the statement's first token,
// its operands up to where it stopped reading, and what is left, a comment from a ";"
// where one can start.
void classifyTokens(std::string_view source, std::string_view text, const LineFacts& facts,
                    std::vector<AnalyzedToken>& tokens) {
  Tokenizer split(text);
  bool first = true;
  bool statementSeen = false;
  bool commentAllowed = true;  // before the statement and right after a label
  bool unread = false;
  while (const std::optional<std::string_view> token = split.next()) {
    const bool pastStatement = statementSeen && (facts.statement == nullptr ||
                                                 facts.readEnd == nullptr ||
                                                 token->data() >= facts.readEnd);
    if (isComment(*token) && (commentAllowed || unread || pastStatement)) {
      const std::size_t begin = offsetIn(source, *token);
      tokens.push_back({TokenKind::Comment, {begin, offsetIn(source, text) + text.size()}});
      return;
    }
    TokenKind kind = TokenKind::Argument;
    if (first && token->find(':') != std::string_view::npos) {
      kind = TokenKind::Label;
    } else if (!statementSeen) {
      kind = TokenKind::Keyword;
      statementSeen = true;
      commentAllowed = false;
    } else if (unread || pastStatement) {
      kind = TokenKind::Unread;
      unread = true;
    }
    first = false;
    tokens.push_back({kind, rangeOf(source, *token)});
  }
}

// Gathers the lines and diagnostics of the emitting pass.
class Gatherer : public LineSink {
 public:
  Gatherer(Analysis& analysis, std::string_view source, bool keep)
      : analysis_(analysis), source_(source), keep_(keep) {}

  void line(const ListedLine& l) override {
    if (!keep_) return;
    const LineFacts& facts = *l.facts;
    AnalyzedLine& out = analysis_.lines.emplace_back();
    out.number = l.number;
    out.range = rangeOf(source_, l.text);
    classifyTokens(source_, l.text, facts, out.tokens);
    if (facts.label.data() != nullptr) out.label = rangeOf(source_, facts.label);
    for (const AnalyzedToken& t : out.tokens)
      if (t.kind == TokenKind::Keyword) out.mnemonic = t.range;
    out.statement = facts.statement;
    out.address = facts.address;
    out.listed = facts.listed;
    out.words = facts.words;
    out.shownWord = facts.shownWord;
    out.stored = facts.stored;
    for (const OperandFact& o : facts.operands)
      out.operands.push_back(
          {o.kind, rangeOf(source_, o.token), o.length, o.value, o.seconds, o.found});
    out.timing = facts.timing;
    out.cell = l.cell;
    out.error = l.message;
  }

  void diagnostic(const Diagnostic& d) override {
    if (d.severity == Severity::Warning) ++analysis_.warnings;
    if (!keep_) return;
    AnalyzedDiagnostic& out = analysis_.diagnostics.emplace_back();
    out.severity = d.severity;
    out.line = d.lineNumber;
    const std::size_t lineStart = d.line.data() != nullptr ? offsetIn(source_, d.line) : 0;
    out.range.begin = lineStart + std::min(d.column - 1, d.line.size());
    out.range.end = std::min(out.range.begin + d.length, lineStart + d.line.size());
    out.column = d.column;
    out.length = d.length;
    out.message = d.message;
    out.details = d.details;
    out.summary = d.summary;
    if (d.fixText) {
      out.fixRange = TextRange{lineStart + d.fixColumn - 1, lineStart + d.fixColumn - 1 + d.fixLength};
      out.fixText = *d.fixText;
    }
  }

 private:
  Analysis& analysis_;
  std::string_view source_;
  bool keep_;
};

Symbol* find(std::vector<Symbol>& table, std::string_view name) {
  const auto it = std::lower_bound(
      table.begin(), table.end(), name,
      [](const Symbol& s, std::string_view n) { return compareNames(s.name, n) < 0; });
  return it != table.end() && compareNames(it->name, name) == 0 ? &*it : nullptr;
}

const Symbol* find(const std::vector<Symbol>& table, std::string_view name) {
  return find(const_cast<std::vector<Symbol>&>(table), name);
}

std::vector<Symbol> symbolsOf(const NameTable& table) {
  std::vector<Symbol> symbols;
  symbols.reserve(table.size());
  for (const NameTable::Entry& e : table.sorted())
    symbols.push_back(Symbol{std::string(e.name), e.value, std::nullopt, 0, {}, {}});
  return symbols;
}

void define(Symbol* symbol, TextRange range, std::int64_t line) {
  if (symbol == nullptr) return;
  if (symbol->definition) {
    symbol->redefinitions.push_back(range);
  } else {
    symbol->definition = range;
    symbol->line = line;
  }
}

// Where each label and segment is defined and named.
void linkSymbols(Analysis& a, std::string_view source) {
  const auto text = [&](TextRange r) { return source.substr(r.begin, r.end - r.begin); };
  for (const AnalyzedLine& line : a.lines) {
    if (line.label) define(find(a.labels, text(*line.label)), *line.label, line.number);
    const bool segment = line.statement != nullptr && line.statement->encode == encodeSegment;
    for (const AnalyzedOperand& o : line.operands) {
      if (o.kind == OperandKind::Label && o.found) {
        if (Symbol* s = find(a.labels, text(o.range))) s->references.push_back(o.range);
      }
    }
    if (segment) {
      const bool named = !line.operands.empty() && line.operands.front().kind == OperandKind::Name;
      const TextRange where = named ? line.operands.front().range : *line.mnemonic;
      define(find(a.segments, named ? text(where) : std::string_view{}), where, line.number);
    }
  }
  // A label defined again: its warning points at the first definition too.
  for (const Symbol& s : a.labels)
    for (const TextRange& again : s.redefinitions)
      for (AnalyzedDiagnostic& d : a.diagnostics)
        if (d.severity == Severity::Warning && d.range == again) d.related = s.definition;
}

}  // namespace

const AnalyzedLine* Analysis::lineAt(std::size_t offset) const {
  const auto it = std::upper_bound(
      lines.begin(), lines.end(), offset,
      [](std::size_t o, const AnalyzedLine& l) { return o < l.range.begin; });
  if (it == lines.begin()) return nullptr;
  return &*(it - 1);
}

std::string Analysis::faultReason() const {
  if (errors > 0) return "the source has errors";
  if (used > kMemoryWords)
    return "the program needs more than " + std::to_string(kMemoryWords) + " words";
  return "";
}

const Symbol* Analysis::label(std::string_view name) const {
  return find(labels, name);
}

const Symbol* Analysis::segment(std::string_view name) const {
  return find(segments, name);
}

Analysis assemble(std::string_view source, const AssemblyOptions& options, LineSink* sink) {
  Analysis analysis;
  AssemblerContext ctx;
  ctx.explain = options.explain;
  ctx.wantWarnings = options.warnings;
  Gatherer gatherer(analysis, source, options.keep);
  Sinks sinks{&gatherer};
  if (sink != nullptr) sinks.add(*sink);
  runPasses(ctx, source, sinks);
  sinks.end(ctx);
  analysis.program = programOf(ctx);
  analysis.used = ctx.locationCounter;
  analysis.errors = ctx.errorCount;
  // A copy of each name costs a run of many labels a tenth of its time; the listing has
  // read them from the tables already.
  if (options.keep) {
    analysis.labels = symbolsOf(ctx.labels);
    analysis.segments = symbolsOf(ctx.segments);
    linkSymbols(analysis, source);
  }
  return analysis;
}

}  // namespace nimtor
