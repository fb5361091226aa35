// Labels may stand at any address up to 96, the end of program memory, or up to the
// highest segment address when the file's own segments already lie beyond it: a label
// never makes the program longer than the file requires. Every statement prints exactly
// the operand tokens its encoder reads, so the trailing comment is never taken for one.
// Words a map table statement points at are data, printed as dw with the LEDs they light.
#include "disasm/program_printer.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "disasm/decoder.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

constexpr std::size_t kStatementIndent = 8;
constexpr std::size_t kCommentColumn = 36;
constexpr std::int64_t kLargestDs = 65535;  // parseNumber's largest value

class Printer {
 public:
  std::string take() { return std::move(text_); }

  void comment(std::string_view text) {
    text_ += "; ";
    // Ctrl-Z would end the source, a line end would start a statement.
    for (char c : text) text_ += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    text_ += '\n';
  }

  void segment(std::string_view name) {
    text_ += ".segment";
    if (!name.empty()) (text_ += ' ') += name;
    // A CR right before the line end would be dropped with it; a comma keeps it.
    if (!name.empty() && name.back() == '\r') text_ += ',';
    text_ += '\n';
  }

  void label(std::int64_t address) { (text_ += labelName(address)) += ":\n"; }

  void statement(std::string_view text, std::string_view comment) {
    const std::size_t start = text_.size();
    text_.append(kStatementIndent, ' ');
    text_ += text;
    const std::size_t width = text_.size() - start;
    text_.append(width < kCommentColumn ? kCommentColumn - width : 1, ' ');
    (text_ += "; ") += comment;
    text_ += '\n';
  }

  // Zero words from `from` up to, not including, `to`.
  void reserve(std::int64_t from, std::int64_t to) {
    while (from < to) {
      const std::int64_t count = std::min(to - from, kLargestDs);
      std::string range = intToHex(from, 2);
      if (count > 1) {
        range += '-';  // appended piece by piece: g++ 12 warns falsely on "-" + ...
        range += intToHex(from + count - 1, 2);
      }
      std::string ds = "ds ";
      ds += std::to_string(count);
      statement(ds, range);
      from += count;
    }
  }

 private:
  std::string text_;
};

// Bit n of a map row drives LED n + 1; its higher bits drive nothing.
constexpr unsigned kRowLeds = 9;

// The rows of the map tables, by address: each address a mux_ statement names, and the
// rows from a table's start (mux_ld_start, mux_map_start) to the nearest end (mux_ld_end)
// at or after it, which next and prev walk. Which start meets which end at run time is
// not known here; the nearest end keeps code after a table from being taken for rows.
std::vector<bool> mapRows(const std::vector<Decoded>& decoded) {
  std::vector<bool> rows(decoded.size(), false);
  const auto mark = [&rows](std::int64_t address) {
    if (address >= 0 && address < static_cast<std::int64_t>(rows.size()))
      rows[static_cast<std::size_t>(address)] = true;
  };
  std::set<std::int64_t> starts;
  std::set<std::int64_t> ends;
  for (const Decoded& d : decoded) {
    const Form* form = d.chosen.form;
    if (!d.chosen.target) continue;
    const std::int64_t row = *d.chosen.target;
    if (form == &kMuxLdStart || form == &kMuxMapStart) {
      starts.insert(row);
    } else if (form == &kMuxLdEnd) {
      ends.insert(row);
    } else if (form != &kMuxLdAddr && form != &kMuxMapAddr) {
      continue;
    }
    mark(row);
  }
  for (const std::int64_t start : starts) {
    const auto end = ends.lower_bound(start);
    if (end != ends.end())
      for (std::int64_t row = start; row <= *end; ++row) mark(row);
  }
  return rows;
}

// In binary, so that the digits stand for the LEDs: nine of them unless higher bits are set.
std::string rowLiteral(std::uint16_t word) {
  std::string text = "dw ";
  const int top = word < (1u << kRowLeds) ? static_cast<int>(kRowLeds) - 1 : 15;
  for (int bit = top; bit >= 0; --bit) text += ((word >> bit) & 1) != 0 ? '1' : '0';
  return text + "b";
}

std::string rowComment(std::int64_t address, std::uint16_t word) {
  std::string leds;
  unsigned count = 0;
  for (unsigned bit = 0; bit < kRowLeds; ++bit) {
    if (((word >> bit) & 1) == 0) continue;
    leds += count++ == 0 ? " " : ", ";
    leds += static_cast<char>('1' + bit);
  }
  std::string text = intToHex(address, 2) + " " + intToHex(word, 4) + "  ";
  if (count == 0) return text + "no LEDs";
  return text + (count == 1 ? "LED" : "LEDs") + leds;
}

std::string wordComment(std::int64_t address, std::uint16_t word, const Decoded& decoded) {
  std::string text = intToHex(address, 2) + " " + intToHex(word, 4);
  for (std::size_t i = 0; i < decoded.others.size(); ++i)
    (text += i == 0 ? "  also: " : " | ") += decoded.others[i];
  if (!decoded.note.empty()) (text += "  ") += decoded.note;
  return text;
}

}  // namespace

std::string printProgram(const ProgramFile& file, std::string_view title) {
  std::size_t used = file.words.size();
  while (used > 0 && file.words[used - 1] == 0) --used;

  std::vector<const Segment*> byAddress;
  for (const Segment& s : file.segments) byAddress.push_back(&s);
  std::stable_sort(byAddress.begin(), byAddress.end(),
                   [](const Segment* a, const Segment* b) { return a->address < b->address; });
  std::int64_t labelLimit = kMemoryWords;
  if (!byAddress.empty()) labelLimit = std::max(labelLimit, byAddress.back()->address);

  std::vector<Decoded> decoded;
  std::int64_t base = 0;
  for (std::size_t address = 0, next = 0; address < used; ++address) {
    const auto at = static_cast<std::int64_t>(address);
    for (; next < byAddress.size() && byAddress[next]->address <= at; ++next)
      base = byAddress[next]->address;
    decoded.push_back(decodeWord(file.words[address], Site{at, base, labelLimit}));
  }
  // Every word may name rows, but only the statements printed name labels.
  const std::vector<bool> rows = mapRows(decoded);
  std::set<std::int64_t> labels;
  for (std::size_t address = 0; address < used; ++address)
    if (const std::optional<std::int64_t> target = decoded[address].chosen.target;
        target && !rows[address])
      labels.insert(*target);

  Printer out;
  out.comment(title);
  if (file.format == FileFormat::Binary) {
    out.comment("segments seg1 to seg3 stand for the segment lines of the binary file in order;");
    out.comment("trailing 01011111 lines are read as no segment");
  }
  // Everything that has an address, in address order: segments, then a label, then a word.
  auto segment = byAddress.begin();
  auto label = labels.begin();
  std::int64_t location = 0;
  const auto placeAt = [&](std::int64_t address) {
    for (; segment != byAddress.end() && (*segment)->address == address; ++segment)
      out.segment((*segment)->name);
    if (label != labels.end() && *label == address) out.label(*label++);
  };
  for (std::size_t address = 0; address < used; ++address, ++location) {
    placeAt(location);
    if (rows[address]) {
      out.statement(rowLiteral(file.words[address]), rowComment(location, file.words[address]));
    } else {
      out.statement(decoded[address].chosen.text,
                    wordComment(location, file.words[address], decoded[address]));
    }
  }
  while (segment != byAddress.end() || label != labels.end()) {
    std::int64_t next = segment != byAddress.end() ? (*segment)->address : *label;
    if (label != labels.end()) next = std::min(next, *label);
    out.reserve(location, next);
    location = next;
    placeAt(location);
  }
  return out.take();
}

}  // namespace nimtor
