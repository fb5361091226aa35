// The list file: one row per source line (the line number right-aligned in three
// columns, a space, the statement's cell, the line as written) with an error line after
// a faulty one; then the trailer with the label table, the segment table, the memory
// line and the error count. Lines end in CR LF.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "runtime/name_table.hpp"

namespace nimtor {

// Cells of lines that hold no statement: blank (eleven spaces), or a label's address.
inline constexpr std::string_view kBlankCell = "           ";
void appendLabelCell(std::string& out, std::int64_t address);

void appendListingRow(std::string& out, std::int64_t lineNumber, std::string_view cell,
                      std::string_view text, std::string_view message);

// "Free memory: N", or "Not enough memory" when the program needs more than 96 words.
std::string memoryLine(std::int64_t words);

// The tables come in their sorted order.
void writeListTrailer(std::ostream& out, std::span<const NameTable::Entry> labels,
                      std::span<const NameTable::Entry> segments,
                      std::int64_t words, std::int64_t errors);

}  // namespace nimtor
