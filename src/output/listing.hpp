// The list file: one row per source line (line-number prefix, cell, source echo, and
// an error line when the line has a fault), then the trailer with the label table,
// the segment table, the memory line and the error count. Lines end in CR LF.
#pragma once

#include <string>
#include <string_view>

#include "codegen/context.hpp"

namespace nimtor {

// The line number right-aligned in three columns (wider when needed), then a space.
void writeLinePrefix(AssemblerContext& ctx);
// Empty and comment lines: eleven spaces.
void writeBlankCell(AssemblerContext& ctx);
// A label alone: its address and nine spaces.
void writeLabelCell(AssemblerContext& ctx);
void writeSourceEcho(AssemblerContext& ctx, std::string_view line);
void writeErrorLine(AssemblerContext& ctx);
void writeListTrailer(AssemblerContext& ctx);

// "Free memory: N", or "Not enough memory" when the program needs more than 96 words.
std::string memoryLine(const AssemblerContext& ctx);

}  // namespace nimtor
