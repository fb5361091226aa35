// An assembly of a source, kept whole for the readers that look at any part of it: the
// JSON document, the page and the language server. Every place is a byte range of the
// source, so a reader maps it to its own positions (characters, UTF-16 units, another
// client's lines) without asking the assembler again. One function assembles a source
// held in memory, for every program and library that does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/passes.hpp"
#include "codegen/context.hpp"
#include "output/program_format.hpp"

namespace nimtor {

struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool contains(std::size_t offset) const { return offset >= begin && offset <= end; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class TokenKind : std::uint8_t {
  Label,     // a label definition, colon and any text glued to it included
  Keyword,   // the statement's first token (a mnemonic or directive), known or not
  Argument,  // an operand the statement read
  Unread,    // left over after the statement's operands
  Comment,   // from a ";" where a comment can start to the end of the line
};

struct AnalyzedToken {
  TokenKind kind = TokenKind::Argument;
  TextRange range;
};

struct AnalyzedOperand {
  OperandKind kind = OperandKind::Number;
  TextRange range;         // the whole token
  std::size_t length = 0;  // the bytes of it that were read
  std::int64_t value = 0;
  float seconds = 0;
  bool found = true;
};

struct AnalyzedLine {
  std::int64_t number = 0;
  TextRange range;  // without the line end
  std::vector<AnalyzedToken> tokens;
  std::optional<TextRange> label;     // the name it defines
  std::optional<TextRange> mnemonic;  // its statement's first token
  const Mnemonic* statement = nullptr;
  std::optional<std::int64_t> address;
  bool listed = false;  // whether the listing shows the address
  std::int64_t words = 0;
  std::optional<std::int64_t> shownWord;  // as the listing shows it
  bool stored = false;
  std::vector<AnalyzedOperand> operands;
  std::optional<Timing> timing;
  std::string cell;
  std::string error;  // the listing's short message; empty when sound
};

struct AnalyzedDiagnostic {
  Severity severity = Severity::Warning;
  std::int64_t line = 0;  // 0 for a source without lines
  TextRange range;
  std::size_t column = 1;  // in bytes from 1, and the bytes it concerns, as reported
  std::size_t length = 1;
  std::string message;
  std::string details;
  bool summary = false;  // see Diagnostic
  std::optional<TextRange> fixRange;
  std::string fixText;
  std::optional<TextRange> related;  // a label's first definition, for one defined again
};

// A label or a segment: its name as first written, its address, where it is defined and
// where it is named.
struct Symbol {
  std::string name;
  std::int64_t address = 0;
  std::optional<TextRange> definition;
  std::int64_t line = 0;
  std::vector<TextRange> redefinitions;  // later definitions, which change nothing
  std::vector<TextRange> references;
};

struct Analysis {
  std::vector<AnalyzedLine> lines;
  std::vector<AnalyzedDiagnostic> diagnostics;
  std::vector<Symbol> labels;    // in table order (by name without regard to case)
  std::vector<Symbol> segments;  // in table order: engine k runs the k-th
  Program program;
  std::int64_t used = 0;    // words the program needs
  std::int64_t errors = 0;  // faulty lines
  std::int64_t warnings = 0;

  // The line that holds `offset` (a line end belongs to its line), or null.
  const AnalyzedLine* lineAt(std::size_t offset) const;
  const Symbol* label(std::string_view name) const;
  const Symbol* segment(std::string_view name) const;
  // Errors, or a program larger than the memory.
  bool faulty() const { return errors > 0 || used > kMemoryWords; }
  // Why a faulty program is not run ("the source has errors"); empty when it is not.
  std::string faultReason() const;
};

struct AssemblyOptions {
  bool warnings = true;  // work them out (-w turns them off)
  bool explain = true;   // details and suggestions, as editors and tools show them
  // Keep every line and diagnostic, and the labels and segments with where each is used.
  // A run that only streams them to a sink keeps the program alone.
  bool keep = true;
};

// Assembles `source` in memory, handing every line and diagnostic to `sink` as well.
Analysis assemble(std::string_view source, const AssemblyOptions& options = {},
                  LineSink* sink = nullptr);

}  // namespace nimtor
