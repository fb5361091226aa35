// What is wrong with the program as a whole rather than with one line: the segments'
// order and count, a segment the binary file cannot tell from none, an engine that runs
// off its segment, the program's size, an empty source, NUL bytes. Each is found between
// the two passes and names a line, so the emitting pass reports it with that line and
// every format keeps the source order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/passes.hpp"
#include "codegen/context.hpp"

namespace nimtor {

struct ProgramNote {
  std::int64_t lineNumber = 0;
  std::string_view line;  // empty for a source without lines
  std::string_view at;
  Severity severity = Severity::Warning;
  std::string message;
  std::string details;
  bool summary = false;  // see Diagnostic
};

// Where the sizing pass met the statement of each word of program memory.
struct WordSite {
  std::int64_t lineNumber = 0;  // 0 where no statement stands (ds, or past the program)
  std::string_view line;
  std::string_view statement;  // its mnemonic
  std::int64_t segmentBase = 0;
  bool failed = false;  // the emitting pass will report an error for it
};
using WordSites = std::array<WordSite, kMemoryWords>;

// The first statement whose word lies beyond program memory.
struct Overflow {
  std::int64_t lineNumber = 0;  // 0: the program fits
  std::string_view line;
  std::string_view statement;
};

// Segment order, segments past the third, and a segment at 5F that the binary file
// reads as none.
void checkSegments(const AssemblerContext& ctx, std::vector<ProgramNote>& notes);

// Engines whose segment has a path that runs past its end; ctx.image holds the words.
void checkEngineRuns(const AssemblerContext& ctx, const WordSites& sites,
                     std::vector<ProgramNote>& notes);

// The error of a program larger than the memory.
void checkSize(const AssemblerContext& ctx, const Overflow& overflow,
               std::vector<ProgramNote>& notes);

// A source without a statement, and NUL bytes in it.
void checkSourceText(std::string_view source, bool hasStatements, std::vector<ProgramNote>& notes);

}  // namespace nimtor
