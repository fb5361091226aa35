// The state of one assembly, handed explicitly to every encoder: the pass, the counters,
// the two name tables, the program image, the line's tokenizer, and the listing cell and
// message of the current line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isa/isa.hpp"
#include "isa/operand_codes.hpp"
#include "runtime/name_table.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {

enum class Pass : std::uint8_t { Sizing, Emitting };

using LabelTable = NameTable;
using SegmentTable = NameTable;
using Operand = std::optional<std::string_view>;

// A place in another line than the one reported: 1-based line, byte column and length.
struct Spot {
  std::int64_t lineNumber = 0;
  std::size_t column = 1;
  std::size_t length = 0;
};

// The one obvious mend of a fault: `at`, a view into the line, written as `text`.
struct Fix {
  std::string_view at;
  std::string text;
};

// A warning, or where a line's error points and what its short message leaves out. `at`
// is a view into the line: the token concerned, or empty for the statement as a whole.
struct Note {
  std::string_view at;
  std::string text;
  std::optional<Fix> fix;
  std::optional<Spot> related;  // what the note refers to elsewhere (a first definition)
};

// What an operand means, as its statement reads it.
enum class OperandKind : std::uint8_t {
  Number,     // set_pwm n, ld x, n, dw, ds, branch's count, mux_sel's LED
  Variable,   // ra to rd: value 0 to 3; for ramp x, p, -y the sign as written is kept
  Time,       // wait t, ramp t, i: seconds
  Increment,  // ramp t, i: a signed whole number
  Label,      // value: the label's address, when `found`
  Name,       // .segment's name
  Flags,      // end's i and r, trigger's sets, ramp x, p, y's prescale: value as encoded
};

struct OperandFact {
  OperandKind kind = OperandKind::Number;
  std::string_view token;  // as written
  std::size_t length = 0;  // how much of it was read; the rest is ignored
  std::int64_t value = 0;
  float seconds = 0;  // a time's value
  bool found = true;  // false for a label that names none, or a value that could not be read
};

// What a wait or ramp t, i makes the engine do: `steps` steps (1 for a wait) of `step`.
struct Timing {
  float written = 0;  // the time as read, in seconds
  StepTime step;
  unsigned steps = 1;
  std::int64_t ticks() const { return stepTicks(step) * steps; }
};

struct Mnemonic;

// What the emitting pass learns of a line beyond its cell and messages; reset for every
// line, so that its vector keeps its room from line to line.
struct LineFacts {
  std::string_view label;                   // the label it defines, without the colon
  const Mnemonic* statement = nullptr;      // its row of the statement table
  std::optional<std::int64_t> address;      // of its words, its label or its segment
  bool listed = false;                      // whether its cell shows the address
  std::int64_t words = 0;                   // the words it takes
  std::optional<std::int64_t> shownWord;    // the word its cell shows
  bool stored = false;                      // whether that word went into the image
  std::vector<OperandFact> operands;
  std::optional<Timing> timing;
  // Where the statement stopped reading the line; what follows is not read.
  const char* readEnd = nullptr;

  void clear() {
    label = {};
    statement = nullptr;
    address.reset();
    listed = false;
    words = 0;
    shownWord.reset();
    stored = false;
    operands.clear();
    timing.reset();
    readEnd = nullptr;
  }
};

// Where a .segment stands, for the warnings about the segments as a whole.
struct SegmentSite {
  std::string_view name;  // the name token, or the directive's when it has none
  std::string_view line;
  std::int64_t lineNumber = 0;
  std::int64_t address = 0;
  bool inTable = false;  // the first .segment of its name, whose address the table keeps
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
  SegmentTable segments;                     // filled by the sizing pass
  ProgramWords image{};                      // words no statement stored stay 0
  std::vector<std::int64_t> segmentStarts;   // every .segment's address, from the sizing pass
  std::vector<SegmentSite> segmentSites;     // every .segment, from the sizing pass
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
  // A number was cut at a comma ("0,25"): what the statement then does, and the digits it
  // leaves unread, follow from that one warning and get none of their own.
  bool numberSplit = false;

  LineFacts facts;

  bool emitting() const { return pass == Pass::Emitting; }
  void fail(std::string_view message, std::string_view at = {}, std::string detail = {},
            std::optional<Fix> fix = {}) {
    errorMessage = message;
    errorNote = Note{at, std::move(detail), std::move(fix), {}};
  }
  bool failed() const { return !errorMessage.empty(); }
  // Whether warnings are made now: the texts cost more than the checks, so a site builds
  // its text only when this holds.
  bool warning() const { return emitting() && wantWarnings; }
  void warn(std::string_view at, std::string text, std::optional<Fix> fix = {},
            std::optional<Spot> related = {}) {
    if (warning()) warnings.push_back(Note{at, std::move(text), std::move(fix), related});
  }
  // Notes what an operand meant (emitting pass only).
  OperandFact* operand(OperandKind kind, std::string_view token, std::int64_t value = 0,
                       std::size_t length = std::string_view::npos) {
    if (!emitting()) return nullptr;
    facts.operands.push_back(
        OperandFact{kind, token, std::min(length, token.size()), value, 0, true});
    return &facts.operands.back();
  }
  // The statement as written, from its mnemonic to `last`, a later token of the line.
  std::string_view statementTo(std::string_view last) const {
    return {mnemonic.data(), static_cast<std::size_t>(last.data() + last.size() - mnemonic.data())};
  }
  // The address of label `name`, or none with "label not found".
  std::optional<std::int64_t> findLabel(std::string_view name);
};

}  // namespace nimtor
