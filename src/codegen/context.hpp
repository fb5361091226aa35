// The state of one assembly, handed explicitly to every encoder: the pass, the counters,
// the two name tables, the program image, the line's tokenizer, and the listing cell and
// message of the current line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isa/isa.hpp"
#include "runtime/name_table.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {

enum class Pass : std::uint8_t { Sizing, Emitting };

using LabelTable = NameTable;
using SegmentTable = NameTable;
using Operand = std::optional<std::string_view>;

// A warning, or where a line's error points and what its short message leaves out. `at`
// is a view into the line: the token concerned, or empty for the statement as a whole.
struct Note {
  std::string_view at;
  std::string text;
};

// Where a .segment stands, for the warnings about the segment table as a whole.
struct SegmentSite {
  std::string_view name;  // the name token, or the directive's when it has none
  std::string_view line;
  std::int64_t lineNumber = 0;
};

struct AssemblerContext {
  Pass pass = Pass::Sizing;
  // Counters are 64-bit so that no source (a long run of large `ds`, millions of lines)
  // can overflow them.
  std::int64_t locationCounter = 0;
  std::int64_t segmentBase = 0;  // address of the latest .segment
  std::int64_t lineNumber = 1;   // of the line being assembled
  std::int64_t errorCount = 0;   // faulty lines of the emitting pass
  Tokenizer tokens;
  LabelTable labels;                         // filled by the sizing pass
  SegmentTable segments;                     // filled by the emitting pass
  ProgramWords image{};                      // words no statement stored stay 0
  std::vector<std::int64_t> segmentStarts;   // every .segment's address, from the sizing pass
  std::vector<SegmentSite> segmentSites;     // each segment where first named, after the pass
  // Work out what editors show beyond the short messages: suggestions for misspelt
  // names cost a search of the tables on every fault.
  bool explain = false;
  // Work out warnings; a run that shows none (-w) skips the work.
  bool wantWarnings = true;

  // The current line, its listing cell and its last message (a literal; empty while the
  // line is sound) with the note that goes with it, and its warnings. Only the emitting
  // pass fills the cell and the warnings.
  std::string_view line;
  std::string_view mnemonic;
  std::string cell;
  std::string_view errorMessage;
  Note errorNote;
  std::vector<Note> warnings;

  bool emitting() const { return pass == Pass::Emitting; }
  void fail(std::string_view message, std::string_view at = {}, std::string detail = {}) {
    errorMessage = message;
    errorNote = Note{at, std::move(detail)};
  }
  bool failed() const { return !errorMessage.empty(); }
  // Whether warnings are made now: the texts cost more than the checks, so a site builds
  // its text only when this holds.
  bool warning() const { return emitting() && wantWarnings; }
  void warn(std::string_view at, std::string text) {
    if (warning()) warnings.push_back(Note{at, std::move(text)});
  }
  // The statement as written, from its mnemonic to `last`, a later token of the line.
  std::string_view statementTo(std::string_view last) const {
    return {mnemonic.data(), static_cast<std::size_t>(last.data() + last.size() - mnemonic.data())};
  }
  // The address of label `name`, or none with "label not found".
  std::optional<std::int64_t> findLabel(std::string_view name);
};

}  // namespace nimtor
