// List file rows and trailer. The line number keeps three columns until it needs more.
#include "output/listing.hpp"

#include <charconv>

#include "isa/isa.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

constexpr std::string_view kRule = "================================";

// A table of many names goes out a block at a time rather than growing one long string.
void appendTable(std::ostream& out, std::string& text, std::span<const NameTable::Entry> table) {
  for (const NameTable::Entry& entry : table) {
    (text += entry.name) += " = ";
    appendHex(text, entry.value, 2);
    text += "\r\n";
    // Sends out each 64 KiB or so. What remains below that stays in `text`, so the caller must
    // still write it, after anything appended later.
    if (text.size() >= std::size_t{1} << 16) {
      out << text;
      text.clear();
    }
  }
}

}  // namespace

// With a two-digit address, the nine spaces fill the cell to the eleven columns of kBlankCell,
// which keeps the source text aligned.
void appendLabelCell(std::string& out, std::int64_t address) {
  appendHex(out, address, 2);
  out.append(9, ' ');
}

void appendListingRow(std::string& out, std::int64_t lineNumber, std::string_view cell,
                      std::string_view text, std::string_view message) {
  char digits[24];
  // An int64 takes at most 20 characters with its sign, so the buffer cannot run out and the error
  // code needs no check.
  const std::to_chars_result number = std::to_chars(digits, digits + sizeof digits, lineNumber);
  const auto length = static_cast<std::size_t>(number.ptr - digits);
  if (length < 3) out.append(3 - length, ' ');
  out.append(digits, length);
  ((out += ' ') += cell) += text;
  out += "\r\n";
  if (message.empty()) return;
  (out += "error                          ^^^") += message;
  out += "\r\n";
}

std::string memoryLine(std::int64_t words) {
  // Exactly 96 words still fit and leave 0 free, so the subtraction below never goes negative.
  if (words > kMemoryWords) return "Not enough memory";
  return "Free memory: " + intToStr(kMemoryWords - words);
}

void writeListTrailer(std::ostream& out, std::span<const NameTable::Entry> labels,
                      std::span<const NameTable::Entry> segments,
                      std::int64_t words, std::int64_t errors) {
  std::string text = "\r\n";
  ((text += kRule) += "\r\n") += "Labels:\r\n";
  appendTable(out, text, labels);
  ((text += "\r\n") += kRule) += "\r\nSegments:\r\n";
  appendTable(out, text, segments);
  ((text += "\r\n") += kRule) += "\r\n";
  (text += memoryLine(words)) += "\r\n";
  text += "Errors: ";
  appendDecimal(text, errors);
  text += "\r\n";
  // Holds only what appendTable has not already written.
  out << text;
}

}  // namespace nimtor
