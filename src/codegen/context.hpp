// The state of one assembler run, handed explicitly to every operation: counters, the
// two name tables, the program image, the line's tokenizer and the output sinks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "isa/isa.hpp"
#include "runtime/decimal_counter.hpp"
#include "runtime/name_list.hpp"
#include "runtime/output_buffer.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {

enum class Pass : std::uint8_t { Sizing = 0, Emitting = 1 };

using LabelTable = SortedNameList;
using SegmentTable = SortedNameList;

// The chip's program memory: word n is byte 2n (bits 15-8) and byte 2n+1 (bits 7-0).
struct ProgramImage {
  std::array<std::uint8_t, 2 * kMemoryWords> bytes{};
  std::uint16_t word(std::size_t index) const {
    return static_cast<std::uint16_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
  }
};

struct LabelDefinition {
  std::string_view name;
  std::int64_t value;
};

struct AssemblerContext {
  Pass pass = Pass::Sizing;
  // Counters are 64-bit so that no source (a long run of large `ds`, millions of lines)
  // can overflow them.
  std::int64_t locationCounter = 0;
  std::int64_t segmentBase = 0;
  std::int64_t lineNumber = 1;
  std::int64_t errorCount = 0;
  // The line's last message, always a string literal; empty while the line is sound.
  std::string_view errorMessage;
  Tokenizer tokens;
  LabelTable labels;
  SegmentTable segments;
  ProgramImage image;
  OutputBuffer list;                // detached: nothing is listed
  DecimalCounter lineText;          // lineNumber as text, for the listing prefix
  std::ostream* console = nullptr;  // null: no console lines
  // A block of lines sized apart from the lines before it logs its label definitions
  // here, to be added to the run's labels after every earlier block's.
  std::vector<LabelDefinition>* labelLog = nullptr;
  // A block of lines emitted apart from the others reads the run's labels here.
  const LabelTable* sharedLabels = nullptr;

  bool emitting() const { return pass == Pass::Emitting; }
  void fail(std::string_view message) { errorMessage = message; }
  bool failed() const { return !errorMessage.empty(); }
  std::optional<std::int64_t> findLabel(std::string_view name) const {
    return (sharedLabels != nullptr ? *sharedLabels : labels).valueOf(name);
  }
  void defineLabel(std::string_view name) {
    if (labelLog != nullptr) {
      labelLog->push_back({name, locationCounter});
    } else {
      labels.addObject(name, locationCounter);
    }
  }
};

// Sets the run's starting values: counter 0, line 1, no errors, an all-zero image.
void initAssembler(AssemblerContext& ctx);

}  // namespace nimtor
