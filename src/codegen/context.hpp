// The state of one assembly, handed explicitly to every encoder: the pass, the counters,
// the two name tables, the program image, the line's tokenizer, and the listing cell and
// message of the current line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "isa/isa.hpp"
#include "runtime/name_table.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {

enum class Pass : std::uint8_t { Sizing, Emitting };

using LabelTable = NameTable;
using SegmentTable = NameTable;
using Operand = std::optional<std::string_view>;

struct AssemblerContext {
  Pass pass = Pass::Sizing;
  // Counters are 64-bit so that no source (a long run of large `ds`, millions of lines)
  // can overflow them.
  std::int64_t locationCounter = 0;
  std::int64_t segmentBase = 0;  // address of the latest .segment
  std::int64_t lineNumber = 1;   // of the emitting pass
  std::int64_t errorCount = 0;   // faulty lines of the emitting pass
  Tokenizer tokens;
  LabelTable labels;      // filled by the sizing pass
  SegmentTable segments;  // filled by the emitting pass
  ProgramWords image{};   // words no statement stored stay 0
  // The current line's listing cell and its last message (a literal; empty while the
  // line is sound). Only the emitting pass fills the cell.
  std::string cell;
  std::string_view errorMessage;

  bool emitting() const { return pass == Pass::Emitting; }
  void fail(std::string_view message) { errorMessage = message; }
  bool failed() const { return !errorMessage.empty(); }
  // The address of label `name`, or none with "label not found".
  std::optional<std::int64_t> findLabel(std::string_view name) {
    const std::optional<std::int64_t> address = labels.valueOf(name);
    if (!address) fail("label not found");
    return address;
  }
};

}  // namespace nimtor
