// List file rows and trailer. The line number keeps three columns until it needs more.
#include "output/listing.hpp"

#include <charconv>
#include <cstring>
#include <vector>

#include "isa/isa.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

constexpr std::string_view kRule = "================================";

// A table of many names goes out a block at a time rather than growing one long string.
void appendTable(std::ostream& out, std::string& text, const NameTable& table) {
  for (const NameTable::Entry& entry : table.sorted()) {
    (text += entry.name) += " = ";
    appendHex(text, entry.value, 2);
    text += "\r\n";
    if (text.size() >= std::size_t{1} << 16) {
      out << text;
      text.clear();
    }
  }
}

}  // namespace

void appendLabelCell(std::string& out, std::int64_t address) {
  appendHex(out, address, 2);
  out.append(9, ' ');
}

void appendListingRow(std::string& out, std::int64_t lineNumber, std::string_view cell,
                      std::string_view text, std::string_view message) {
  // The row is laid out in place: it is written for every line of the source.
  constexpr std::string_view kErrorMarker = "error                          ^^^";
  char number[24];
  const auto digits = static_cast<std::size_t>(
      std::to_chars(number, number + sizeof number, lineNumber).ptr - number);
  const std::size_t pad = digits < 3 ? 3 - digits : 0;
  const std::size_t error = message.empty() ? 0 : kErrorMarker.size() + message.size() + 2;
  const std::size_t start = out.size();
  out.resize(start + pad + digits + 1 + cell.size() + text.size() + 2 + error);
  char* p = out.data() + start;
  const auto put = [&p](std::string_view piece) {
    std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  };
  std::memset(p, ' ', pad);
  p += pad;
  put(std::string_view(number, digits));
  put(" ");
  put(cell);
  put(text);
  put("\r\n");
  if (error == 0) return;
  put(kErrorMarker);
  put(message);
  put("\r\n");
}

std::string memoryLine(std::int64_t words) {
  if (words > kMemoryWords) return "Not enough memory";
  return "Free memory: " + intToStr(kMemoryWords - words);
}

void writeListTrailer(std::ostream& out, const NameTable& labels, const NameTable& segments,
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
  out << text;
}

}  // namespace nimtor
