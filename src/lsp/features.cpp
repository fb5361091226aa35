/*
 * Answers an editor's language requests from a finished analysis of the document: diagnostics,
 * hover, navigation, rename, completion, outline, inlay hints, formatting and quick fixes. A
 * request comes with a byte offset or range; helpers find the line, operand or symbol there, and
 * the answer is built as protocol JSON. The View's position and range methods turn byte offsets
 * back into the client's positions, so the analysis and the document must describe the same text.
 * No function here changes either of them: edits are returned for the client to apply.
 */
#include "lsp/features.hpp"

#include <algorithm>
#include <set>

#include "asm/mnemonics.hpp"
#include "isa/instruction.hpp"
#include "lsp/explain.hpp"
#include "runtime/text.hpp"
#include "source/tokenizer.hpp"

namespace nimtor::lsp {

namespace {

// Protocol numbers.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kHighlightRead = 2;
constexpr int kHighlightWrite = 3;
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;
constexpr int kCompletionVariable = 6;
constexpr int kCompletionKeyword = 14;
constexpr int kCompletionReference = 18;
constexpr int kCompletionValue = 12;
// Tells the client that the inserted text holds placeholders such as ${1:t}; without it they would
// be inserted literally.
constexpr int kSnippet = 2;

// A name at an offset: a label or a segment, where it is written.
struct NameAt {
  const Symbol* symbol = nullptr;
  bool segment = false;
  TextRange range;
};

// A statement's kind is told by the encoder its row points to, not by its spelling. The same test
// is used for dw, jumps and others below.
bool isSegmentLine(const AnalyzedLine& line) {
  return line.statement != nullptr && line.statement->encode == encodeSegment;
}

// Finds the label or segment name written at the offset, looking at the line's own label first and
// then at its operands. The symbol is null when nothing is there or when the name has no entry in
// the analysis, so callers must test it before use.
NameAt nameAt(const View& view, std::size_t offset) {
  const AnalyzedLine* line = view.analysis.lineAt(offset);
  if (line == nullptr) return {};
  if (line->label && line->label->contains(offset))
    return {view.analysis.label(view.text(*line->label)), false, *line->label};
  for (const AnalyzedOperand& o : line->operands) {
    if (!o.range.contains(offset)) continue;
    if (o.kind == OperandKind::Label) return {view.analysis.label(view.text(o.range)), false, o.range};
    // A Name operand counts as a segment only on a .segment line; elsewhere it is passed over.
    if (o.kind == OperandKind::Name && isSegmentLine(*line))
      return {view.analysis.segment(view.text(o.range)), true, o.range};
  }
  return {};
}

// Every place a symbol's name is written: definitions first.
std::vector<std::pair<TextRange, bool>> placesOf(const Symbol& s, bool withDefinition) {
  std::vector<std::pair<TextRange, bool>> places;  // range, whether a definition
  if (withDefinition) {
    if (s.definition) places.push_back({*s.definition, true});
    for (const TextRange& r : s.redefinitions) places.push_back({r, true});
  }
  for (const TextRange& r : s.references) places.push_back({r, false});
  return places;
}

// The address of the segment a line stands in: that of the latest .segment above it.
std::int64_t segmentBaseOf(const Analysis& analysis, std::int64_t lineNumber) {
  std::int64_t base = 0;
  for (const AnalyzedLine& l : analysis.lines) {
    // The walk relies on the lines being in order of number and stops before the line itself, so a
    // .segment line is judged by the segment above it. Without an earlier .segment the base stays
    // 0.
    if (l.number >= lineNumber) break;
    if (isSegmentLine(l) && l.address) base = *l.address;
  }
  return base;
}

// The name of the segment a line stands in, if any.
std::optional<std::string> segmentNameOf(const View& view, std::int64_t lineNumber) {
  std::optional<std::string> name;
  for (const AnalyzedLine& l : view.analysis.lines) {
    if (l.number >= lineNumber) break;
    // A .segment without an operand gives an empty name, which differs from no result at all: the
    // line does stand in a segment, only an unnamed one.
    if (isSegmentLine(l))
      name = l.operands.empty() ? std::string() : std::string(view.text(l.operands[0].range));
  }
  return name;
}

// The addresses the map-table statements point at, and the rows between a table's
// bounds: the words an engine reads as LEDs to drive.
std::set<std::int64_t> mapRows(const Analysis& analysis) {
  std::set<std::int64_t> rows;
  std::optional<std::int64_t> start;
  for (const AnalyzedLine& l : analysis.lines) {
    // Only words that were stored count, since decoding needs the shown word to be there.
    // Statements without operands, such as those that step to the next row, name no address.
    if (l.statement == nullptr || l.operands.empty() || !l.stored) continue;
    const Instruction in = decode(static_cast<std::uint16_t>(*l.shownWord));
    switch (in.op) {
      case Op::MuxLdStart:
        start = in.target;
        rows.insert(in.target);
        break;
      case Op::MuxLdEnd:
        // All rows from the remembered start to this end are taken, both included: a start of 2
        // and an end of 5 give 2, 3, 4 and 5. Without a start only the end row is added, and an
        // end below the start adds nothing.
        for (std::int64_t a = start.value_or(in.target); a <= in.target; ++a) rows.insert(a);
        break;
      case Op::MuxMapStart:
      case Op::MuxMapAddr:
      case Op::MuxLdAddr:
        rows.insert(in.target);
        break;
      default:
        break;
    }
  }
  return rows;
}

std::string markdownCode(std::string_view text) {
  return "`" + std::string(text) + "`";
}

// Needs a line with a statement, an address and a shown word, all read here without a test;
// hoverText checks them before calling.
std::string hoverStatement(const View& view, const AnalyzedLine& line) {
  const std::string head = "**" + intToHex(*line.address, 2) + "** `" +
                           intToHex(*line.shownWord, 4) + "` ";
  const auto word = static_cast<std::uint16_t>(*line.shownWord & 0xFFFF);
  // A data word is explained in two ways, because its use is decided elsewhere: as LEDs if a
  // map-table statement points at its address, and as the instruction an engine would take it for.
  if (line.statement->encode == encodeDw) {
    std::string text = head + "data word";
    if (mapRows(view.analysis).count(*line.address) != 0)
      text += "; as a map row it lights " + ledsOf(word);
    return text + ". Run by an engine, it " +
           explainInstruction(decode(word), *line.address,
                              segmentBaseOf(view.analysis, line.number));
  }
  return head + "the engine " +
         explainInstruction(decode(word), *line.address, segmentBaseOf(view.analysis, line.number));
}

// An empty result means the operand has nothing to tell, and hoverText then goes on to its other
// choices. That covers values that were not found, as well as names and flags.
std::string hoverOperand(const View& view, const AnalyzedLine& line, const AnalyzedOperand& o) {
  const std::string written = markdownCode(view.text(o.range));
  switch (o.kind) {
    case OperandKind::Time:
      if (line.timing)
        return written + ": the engine runs " + explainTiming(*line.timing) + ".";
      // No timing means the line's fault kept the time from being encoded.
      return written + " is a time this statement could not take: see the line's message.";
    case OperandKind::Number:
      if (!o.found) return {};
      return written + " = " + explainNumber(o.value);
    case OperandKind::Increment:
      if (!o.found) return {};
      // The sign goes into the direction, so -20 reads "20 steps down".
      return written + ": " + std::to_string(o.value < 0 ? -o.value : o.value) + " steps " +
             (o.value < 0 ? "down" : "up") + ".";
    case OperandKind::Variable:
      if (!o.found) return {};
      // The value is the variable's number: 0 and 1 belong to each engine, 2 and 3 are shared.
      // addVariables gives the same facts in the completion list, so the two must be changed
      // together.
      return written + ": " +
             (o.value < 2 ? std::string("each engine has its own")
                          : o.value == 2 ? std::string("shared by the three engines")
                                         : std::string("shared by the three engines; only the host "
                                                       "writes it"));
    case OperandKind::Label:
    case OperandKind::Name:
    case OperandKind::Flags:
      return {};
  }
  return {};
}

std::string hoverName(const View& view, const NameAt& name) {
  const Symbol& s = *name.symbol;
  if (name.segment) {
    // The engine is found by comparing addresses, so the symbol must be the very element in the
    // analysis's segment list and not a copy. The first entry gives engine 1, the fourth and later
    // ones none.
    std::size_t engine = 0;
    for (std::size_t i = 0; i < view.analysis.segments.size(); ++i)
      if (&view.analysis.segments[i] == &s) engine = i + 1;
    return "segment `" + s.name + "` at " + intToHex(s.address, 2) + ": " +
           (engine <= 3 ? "engine " + std::to_string(engine) + " runs it (engine k runs the k-th "
                                                                 "segment by name)"
                        : std::string("no engine runs it: the program files keep three"));
  }
  std::string text = "label `" + s.name + "` at " + intToHex(s.address, 2);
  if (const std::optional<std::string> segment = segmentNameOf(view, s.line))
    text += ", in segment `" + *segment + "`";
  // Only references are counted, so a repeated definition does not make a label used.
  const std::size_t uses = s.references.size();
  text += uses == 0 ? ", never used" : ", used " + std::to_string(uses) + (uses == 1 ? " time" : " times");
  return text + ".";
}

std::optional<std::string> hoverText(const View& view, std::size_t offset) {
  const AnalyzedLine* line = view.analysis.lineAt(offset);
  if (line == nullptr) return std::nullopt;
  // Names are tried first, as hoverOperand has no text for label and name operands. Operand text
  // comes next, and the whole statement is explained only when the offset is on the mnemonic.
  if (const NameAt name = nameAt(view, offset); name.symbol != nullptr)
    return hoverName(view, name);
  for (const AnalyzedOperand& o : line->operands)
    if (o.range.contains(offset)) {
      std::string text = hoverOperand(view, *line, o);
      if (!text.empty()) return text;
    }
  if (line->mnemonic && line->mnemonic->contains(offset) && line->statement != nullptr &&
      line->shownWord && line->address && line->stored)
    return hoverStatement(view, *line);
  return std::nullopt;
}

// The statement's operands as its usage shows them, as a snippet: "ramp ${1:t}, ${2:i}".
std::string snippetOf(const Mnemonic& m) {
  std::string_view usage = m.usage;
  // A usage that lists alternatives is cut at the first ", or ", so the snippet offers the first
  // way of writing the statement.
  usage = usage.substr(0, usage.find(", or "));
  Tokenizer tokens(usage);
  // The first token of the usage is the mnemonic itself; it is dropped, and the row's own text is
  // put in its place.
  tokens.next();
  std::string out(m.text);
  int n = 0;
  while (const std::optional<std::string_view> t = tokens.next()) {
    if (t->front() == '[') break;  // optional flags
    out += n == 0 ? " " : ", ";
    out += "${" + std::to_string(++n) + ":" + std::string(*t) + "}";
  }
  return out;
}

// Which operand the offset is in: -1 for the statement's own place, -2 past the
// statement, and the statement's row when there is one.
struct Place {
  int operand = -1;
  const Mnemonic* statement = nullptr;
};

// Works from the text left of the cursor alone, so it also serves a line that is only half
// written. For "ramp 0.1" with the cursor at the end, the last token is still being typed and the
// result is operand 0; after "ramp 0.1, " two tokens are complete and it is operand 1.
Place placeAt(std::string_view lineText, std::size_t column) {
  Tokenizer tokens(lineText.substr(0, column));
  std::vector<std::string_view> before;
  while (const std::optional<std::string_view> t = tokens.next()) before.push_back(*t);
  // The last token is still being typed if it ends exactly at the cursor. The pointer comparison
  // works because the tokens are views into the line's own text.
  const bool inToken = column > 0 && before.size() > 0 &&
                       before.back().data() + before.back().size() == lineText.data() + column;
  std::size_t first = 0;
  // A leading label is not part of the statement, so counting starts at the token after it.
  if (!before.empty() && before[0].find(':') != std::string_view::npos) first = 1;
  // Tokens complete before the cursor, not counting the one it is in.
  const std::size_t complete = before.size() - (inToken ? 1 : 0);
  if (complete <= first) return {-1, nullptr};
  if (isComment(before[first])) return {-2, nullptr};
  const Mnemonic* m = findMnemonic(before[first]);
  // The mnemonic itself is not an operand, hence the 1 taken off. An unknown mnemonic leaves the
  // statement null, for which completion offers nothing.
  return {static_cast<int>(complete - first - 1), m};
}

Json item(std::string label, int kind, std::string detail) {
  return {{"label", std::move(label)}, {"kind", kind}, {"detail", std::move(detail)}};
}

void addVariables(Json& items) {
  static constexpr std::string_view kDetails[] = {"engine's own", "engine's own", "shared",
                                                  "shared, written by the host"};
  for (unsigned i = 0; i < 4; ++i)
    items.push_back(item(std::string(kVariableNames[i]), kCompletionVariable,
                         std::string(kDetails[i])));
}

// Both bounds are included, and they are compared with the labels' addresses, not with their
// lines.
void addLabels(const View& view, Json& items, std::int64_t from, std::int64_t to) {
  for (const Symbol& s : view.analysis.labels)
    if (s.address >= from && s.address <= to)
      items.push_back(item(s.name, kCompletionReference, "label at " + intToHex(s.address, 2)));
}

}  // namespace

// Ranges and locations below are built through this method, so the client's encoding is applied in
// one place.
Json View::position(std::size_t offset) const {
  const Position p = document.positionOf(offset, encoding);
  return {{"line", p.line}, {"character", p.character}};
}

Json View::range(TextRange r) const {
  return {{"start", position(r.begin)}, {"end", position(r.end)}};
}

Json View::location(TextRange r) const {
  return {{"uri", uri}, {"range", range(r)}};
}

Json diagnostics(const View& view) {
  Json out = Json::array();
  for (const AnalyzedDiagnostic& d : view.analysis.diagnostics) {
    const bool error = d.severity == Severity::Error;
    // Details are joined to the message for errors only; a warning shows its message alone.
    Json item = {{"range", view.range(d.range)},
                 {"severity", error ? kSeverityError : kSeverityWarning},
                 {"source", "nimtor"},
                 {"message", error && !d.details.empty() ? d.message + ": " + d.details
                                                         : d.message}};
    if (d.related)
      item["relatedInformation"] = Json::array(
          {{{"location", view.location(*d.related)}, {"message", "the first definition"}}});
    out.push_back(std::move(item));
  }
  return out;
}

Json hover(const View& view, std::size_t offset) {
  const std::optional<std::string> text = hoverText(view, offset);
  // A JSON null is the protocol's answer for nothing to show; the navigation requests below use it
  // in the same way.
  if (!text) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", *text}}}};
}

Json definition(const View& view, std::size_t offset) {
  const NameAt name = nameAt(view, offset);
  // A symbol can be known without a definition, for instance from its uses, so both must be
  // tested.
  if (name.symbol == nullptr || !name.symbol->definition) return nullptr;
  return view.location(*name.symbol->definition);
}

Json references(const View& view, std::size_t offset, bool withDefinition) {
  const NameAt name = nameAt(view, offset);
  if (name.symbol == nullptr) return nullptr;
  Json out = Json::array();
  for (const auto& [range, defines] : placesOf(*name.symbol, withDefinition))
    out.push_back(view.location(range));
  return out;
}

Json highlights(const View& view, std::size_t offset) {
  const NameAt name = nameAt(view, offset);
  if (name.symbol == nullptr) return nullptr;
  Json out = Json::array();
  // Definitions, repeated ones included, are marked as writes and uses as reads, so the editor can
  // show them differently.
  for (const auto& [range, defines] : placesOf(*name.symbol, true))
    out.push_back({{"range", view.range(range)}, {"kind", defines ? kHighlightWrite : kHighlightRead}});
  return out;
}

Json prepareRename(const View& view, std::size_t offset) {
  const NameAt name = nameAt(view, offset);
  if (name.symbol == nullptr) return nullptr;
  // The placeholder is the name as written at this place, which can differ in case from the
  // symbol's stored name.
  return {{"range", view.range(name.range)}, {"placeholder", view.text(name.range)}};
}

// Returns the edit as JSON, or a string with the reason for refusing. Every check comes before the
// first edit is built, so a refused name yields no partial change.
std::variant<Json, std::string> rename(const View& view, std::size_t offset,
                                       std::string_view name) {
  const NameAt at = nameAt(view, offset);
  if (at.symbol == nullptr) return std::string("no label or segment here");
  if (name.empty()) return std::string("a name cannot be empty");
  // These characters would split the name into several tokens, end the line, or turn the name into
  // a comment when the source is read again.
  if (name.find_first_of(" \t,:\r\n") != std::string_view::npos || name.front() == ';')
    return std::string("a name holds no space, tab, comma or colon, and does not start with ;");
  const Symbol* other = at.segment ? view.analysis.segment(name) : view.analysis.label(name);
  // Finding the symbol itself is no clash, so a change of case alone, such as loop to Loop, is
  // allowed. Labels and segments are looked up separately, so a label may share its name with a
  // segment.
  if (other != nullptr && other != at.symbol)
    return (at.segment ? "segment " : "label ") + nimtor::quoted(other->name) +
           " exists already; names do not tell case apart";
  Json edits = Json::array();
  // Repeated definitions are renamed along with the first one and the uses, so that they go on
  // naming the same symbol.
  for (const auto& [range, defines] : placesOf(*at.symbol, true))
    edits.push_back({{"range", view.range(range)}, {"newText", name}});
  return Json{{"changes", {{std::string(view.uri), edits}}}};
}

Json completion(const View& view, std::size_t offset) {
  Json items = Json::array();
  const AnalyzedLine* line = view.analysis.lineAt(offset);
  const std::string_view text = line != nullptr ? view.text(line->range) : std::string_view{};
  // The column is held to the line's length, because placeAt cuts the line there. Without a line
  // the text is empty, which counts as the place for a statement.
  const std::size_t column = line != nullptr ? std::min(offset - line->range.begin, text.size()) : 0;
  const Place place = placeAt(text, column);
  if (place.operand == -1) {
    for (const Mnemonic& m : kMnemonics)
      items.push_back({{"label", m.text},
                       {"kind", kCompletionKeyword},
                       {"detail", m.usage},
                       {"insertText", snippetOf(m)},
                       {"insertTextFormat", kSnippet}});
    return items;
  }
  // Covers a cursor past the statement as well as an unknown mnemonic, since placeAt gives no
  // statement for either.
  if (place.statement == nullptr) return items;
  const Mnemonic& m = *place.statement;
  const std::int64_t address = line != nullptr && line->address ? *line->address : 0;
  const auto operand = static_cast<std::size_t>(place.operand);
  // The order of these tests matters: the last one asks nothing about the operand's position, so
  // statements with different kinds of operand must be caught before it.
  if (m.form == &kBranchLoop && operand == 0) {
    addVariables(items);
  } else if (m.form == &kBranchLoop && operand == 1) {
    // A branch counts its target from its segment's start, up to 127 words on.
    const std::int64_t base = segmentBaseOf(view.analysis, line != nullptr ? line->number : 0);
    addLabels(view, items, base, base + 127);
  } else if (m.encode == encodeJump) {
    if (operand < 2) addVariables(items);
    // A jump skips forward, 0 to 31 words past the word after it.
    if (operand == 2) addLabels(view, items, address + 1, address + 32);
  } else if (m.encode == encodeMuxLabel && operand == 0) {
    // These statements take an absolute address, so labels of every segment are offered, without a
    // base or a distance.
    addLabels(view, items, 0, kMemoryWords);
  } else if (m.encode == encodeEnd && operand < 2) {
    items.push_back(item("i", kCompletionValue, "interrupt the host"));
    items.push_back(item("r", kCompletionValue, "set the PWM to 0"));
  } else if (m.variableForm != nullptr || m.encode == encodeArithmetic) {
    addVariables(items);
  }
  return items;
}

// Builds a tree in source order: segments at the top, with the labels that follow as their
// children. Labels above the first segment stand at the top level themselves.
Json symbols(const View& view) {
  Json out = Json::array();
  Json* segment = nullptr;
  for (const AnalyzedLine& l : view.analysis.lines) {
    if (isSegmentLine(l) && l.mnemonic) {
      // Without a name the mnemonic is selected instead, as the protocol wants a selection range
      // that lies inside the symbol's range.
      const TextRange name = l.operands.empty() ? *l.mnemonic : l.operands[0].range;
      out.push_back({{"name", l.operands.empty() ? std::string("(no name)")
                                                 : std::string(view.text(name))},
                     {"detail", "segment at " + intToHex(l.address.value_or(0), 2)},
                     {"kind", kSymbolNamespace},
                     {"range", view.range(l.range)},
                     {"selectionRange", view.range(name)},
                     {"children", Json::array()}});
      // The pointer leads into the array and would dangle if the array grew. That cannot happen
      // while it is in use: once a segment is open, labels go into its children, and the next
      // segment sets the pointer anew.
      segment = &out.back();
      continue;
    }
    // A label defined again changes nothing: only its first definition is a symbol.
    if (!l.label || l.label->begin == l.label->end) continue;
    // Comparing ranges tells the first definition from a later one, because the lookup by name
    // gives the same symbol for both.
    if (const Symbol* first = view.analysis.label(view.text(*l.label));
        first == nullptr || first->definition != *l.label)
      continue;
    Json label = {{"name", view.text(*l.label)},
                  {"detail", "label at " + intToHex(l.address.value_or(0), 2)},
                  {"kind", kSymbolFunction},
                  {"range", view.range(l.range)},
                  {"selectionRange", view.range(*l.label)}};
    if (segment != nullptr) {
      (*segment)["children"].push_back(std::move(label));
      // A segment's range reaches to its last label.
      (*segment)["range"]["end"] = view.position(l.range.end);
    } else {
      out.push_back(std::move(label));
    }
  }
  return out;
}

Json inlayHints(const View& view, TextRange range) {
  Json out = Json::array();
  for (const AnalyzedLine& l : view.analysis.lines) {
    // Lines that end before the range or start at or after its end are left out. The second test
    // is dropped for an empty range, which would otherwise exclude a line starting right at it.
    if (l.range.end < range.begin || (l.range.begin >= range.end && range.end > range.begin))
      continue;
    for (const AnalyzedOperand& o : l.operands)
      if (o.kind == OperandKind::Time && l.timing) {
        // The ticks are those of the whole statement, so the hint at a ramp's time gives what the
        // line's timing comes to.
        const std::int64_t ticks = l.timing->ticks();
        out.push_back({{"position", view.position(o.range.end)},
                       {"label", "= " + secondsOf(ticks) + " s"},
                       {"tooltip", explainTiming(*l.timing)},
                       {"paddingLeft", true}});
      }
    // The address and word go at the end of the line, where they do not push the source text
    // apart.
    if (l.statement != nullptr && l.shownWord && l.address)
      out.push_back({{"position", view.position(l.range.end)},
                     {"label", intToHex(*l.address, 2) + " " + intToHex(*l.shownWord, 4)},
                     {"paddingLeft", true}});
  }
  return out;
}

namespace {

// A line laid out as the examples are, or none when it stays as written (an empty line,
// a comment line).
std::optional<std::string> formatLine(std::string_view source, const AnalyzedLine& l) {
  constexpr std::size_t kStatementColumn = 8;
  constexpr std::size_t kOperandColumn = 16;
  constexpr std::size_t kCommentColumn = 32;
  if (l.tokens.empty()) return std::string();  // a line of white space is an empty line
  if (l.tokens.size() == 1 && l.tokens[0].kind == TokenKind::Comment) return std::nullopt;
  // Columns as an editor shows them: a character written in several bytes takes one.
  const auto padTo = [](std::string& out, std::size_t column) {
    // Continuation bytes of UTF-8, 80h to BFh, are not counted, so a two-byte letter in a label
    // moves the next column by one and not by two.
    const auto width = static_cast<std::size_t>(std::count_if(out.begin(), out.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    // Text already at or past the column still gets one space, or two tokens would run together.
    // "loop:" is 5 wide and gets 3 spaces to reach column 8, while a label of 10 gets 1.
    out.append(width < column ? column - width : 1, ' ');
  };
  std::string line;
  std::vector<std::string_view> arguments;
  std::vector<std::string_view> unread;
  std::string_view comment;
  // Label and keyword are laid down at once, while arguments, unread tokens and the comment are
  // collected first. Their separators depend on what else the line holds.
  for (const AnalyzedToken& t : l.tokens) {
    const std::string_view text = source.substr(t.range.begin, t.range.end - t.range.begin);
    switch (t.kind) {
      case TokenKind::Label:
        line += text;
        break;
      case TokenKind::Keyword:
        // .segment heads its segment from the first column, as a label does.
        if (text != ".segment" || !line.empty()) padTo(line, kStatementColumn);
        line += text;
        break;
      case TokenKind::Argument:
        arguments.push_back(text);
        break;
      case TokenKind::Unread:
        unread.push_back(text);
        break;
      case TokenKind::Comment:
        comment = text;
        while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t'))
          comment.remove_suffix(1);
        break;
    }
  }
  // True only for .segment at the start of a line without a label. Its name then follows after one
  // space, because a target column of 0 is always passed already.
  const bool segment = line == ".segment";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) padTo(line, segment ? 0 : kOperandColumn);
    (line += i == 0 ? "" : ", ") += arguments[i];
  }
  // Tokens the assembler did not read are kept, so formatting loses no source text. They take the
  // operand column if there are no arguments, and otherwise follow after a space, without a comma.
  for (std::size_t i = 0; i < unread.size(); ++i) {
    if (i == 0 && arguments.empty()) {
      padTo(line, kOperandColumn);
    } else {
      line += ' ';
    }
    line += unread[i];
  }
  if (!comment.empty()) {
    // Pads to column 32, or by one space if the statement reaches further.
    padTo(line, kCommentColumn);
    line += comment;
  }
  return line;
}

}  // namespace

std::string formatSource(std::string_view source, const Analysis& analysis) {
  std::string result;
  std::size_t copied = 0;
  for (const AnalyzedLine& l : analysis.lines) {
    // What lies between two lines' ranges, such as the line breaks, is copied as it stands; only
    // the lines themselves are laid out anew.
    result.append(source.substr(copied, l.range.begin - copied));
    const std::optional<std::string> line = formatLine(source, l);
    result.append(line ? std::string_view(*line)
                       : source.substr(l.range.begin, l.range.end - l.range.begin));
    copied = l.range.end;
  }
  // Adds whatever follows the last line's range, so a final line break is kept.
  result.append(source.substr(copied));
  return result;
}

Json formatting(const View& view) {
  const std::string_view source = view.document.text();
  // One edit a changed line keeps the cursor and the undo steps where they are.
  Json edits = Json::array();
  for (const AnalyzedLine& l : view.analysis.lines) {
    const std::optional<std::string> line = formatLine(source, l);
    // A line that is already laid out gives no edit, so formatting a second time with nothing to
    // change returns an empty list. formatSource uses the same formatLine, so both give the same
    // layout.
    if (line && *line != view.text(l.range))
      edits.push_back({{"range", view.range(l.range)}, {"newText", *line}});
  }
  return edits;
}

Json codeActions(const View& view, TextRange range) {
  Json out = Json::array();
  for (const AnalyzedDiagnostic& d : view.analysis.diagnostics) {
    // Only diagnostics with a ready replacement are offered. Both ends of the ranges count as
    // touching, so a bare cursor just before or just after the marked text still gets the fix.
    if (!d.fixRange || d.range.end < range.begin || d.range.begin > range.end) continue;
    const std::string title =
        "Write " + nimtor::quoted(d.fixText) + " for " + nimtor::quoted(view.text(*d.fixRange));
    // The edit replaces the fix's own range, whereas the test above goes by the range of the
    // diagnostic.
    Json edit = {{"range", view.range(*d.fixRange)}, {"newText", d.fixText}};
    // The diagnostic is repeated with its range and message so that the client can tie the action
    // to the problem it solves. The message is the bare one, without the details that diagnostics
    // may add to it.
    out.push_back({{"title", title},
                   {"kind", "quickfix"},
                   {"isPreferred", true},
                   {"diagnostics", Json::array({{{"range", view.range(d.range)},
                                                  {"message", d.message}}})},
                   {"edit", {{"changes", {{std::string(view.uri), Json::array({edit})}}}}}});
  }
  return out;
}

}  // namespace nimtor::lsp
