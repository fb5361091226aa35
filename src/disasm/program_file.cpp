// Reading the object and binary files back. A segment line must hold what a source
// token can: no comma, space or tab, and nothing a source line cannot carry (Ctrl-Z ends
// a source), and the lines must stand in the table's order, strictly, as nimtor writes them.
#include "disasm/program_file.hpp"

#include <limits>
#include <optional>

#include "runtime/name_table.hpp"

namespace nimtor {

namespace {

// An address may be at most 2147483647. readSegmentLine tests this after each digit, which also
// keeps its 64-bit sum from overflowing however long the digit run is.
constexpr std::int64_t kLargestAddress = std::numeric_limits<std::int32_t>::max();

// Lines end at LF; a CR before it is part of the line end. No empty line follows a final LF.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  // The lines handed out are views into the caller's text, not copies, so that text must outlive
  // them. None is returned once the text is used up.
  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const std::size_t lf = rest_.find('\n');
    std::string_view line = rest_.substr(0, lf);
    rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
    // This has to be settled before the CR test: without an LF, a CR at the very end of the text
    // belongs to the line and stays in it.
    cutShort_ = lf == std::string_view::npos;
    if (!cutShort_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return line;
  }
  // Whether every line left is empty: editors leave blank lines at the end of a file.
  bool blankToTheEnd() const {
    // Reads ahead on a copy, so this reader's position, line number and cutShort state stay as
    // they were.
    Lines rest = *this;
    while (const std::optional<std::string_view> line = rest.next())
      if (!line->empty()) return false;
    return true;
  }
  // The 1-based number of the line last returned by next(), or 0 before the first call.
  std::size_t number() const { return number_; }
  // The last line ended the text without a line end: a bad one there is a truncation.
  bool cutShort() const { return cutShort_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool cutShort_ = false;
};

FileFault truncated(std::string_view file, std::size_t complete, std::size_t total,
                    std::string_view parts) {
  return FileFault{0, "truncated " + std::string(file) + ": " + std::to_string(complete) + " of " +
                          std::to_string(total) + " " + std::string(parts)};
}

// The digit's value from 0 to 15 in either letter case, or -1 for any other character, so callers
// test for a negative result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of a line of exactly `digits` characters 0 and 1.
std::optional<unsigned> binaryLine(std::string_view line, std::size_t digits) {
  if (line.size() != digits) return std::nullopt;
  unsigned value = 0;
  for (char c : line) {
    if (c != '0' && c != '1') return std::nullopt;
    // Past 32 digits the high bits drop out, which is harmless where readProgramFile tests a first
    // line of any length and ignores the value.
    value = value << 1 | static_cast<unsigned>(c - '0');
  }
  return value;
}

// "HH HH ... HH " with the last space optional.
bool readImageRow(std::string_view line, std::uint16_t* words) {
  // Each byte takes three characters, so a row of 16 has 48, or 47 without the last space.
  if (line.size() != 3 * kObjectRowBytes && line.size() != 3 * kObjectRowBytes - 1) return false;
  for (std::size_t i = 0; i < kObjectRowBytes; ++i) {
    const int high = hexDigit(line[3 * i]);
    const int low = hexDigit(line[3 * i + 1]);
    if (high < 0 || low < 0) return false;
    if (3 * i + 2 < line.size() && line[3 * i + 2] != ' ') return false;
    std::uint16_t& word = words[i / 2];
    const auto byte = static_cast<unsigned>(high * 16 + low);
    // The high byte comes first and overwrites the word; the low byte is then merged in. "12 AB "
    // gives 1200h, then 12ABh. A bad row can leave some words already written, but the caller
    // drops the whole file then.
    word = static_cast<std::uint16_t>(i % 2 == 0 ? byte << 8 : (word | byte));
  }
  return true;
}

bool tokenName(std::string_view name) {
  return name.find_first_of(", \t\n\x1A") == std::string_view::npos;
}

// Appends the segment and returns none, or returns the fault and leaves `segments` unchanged.
std::optional<FileFault> readSegmentLine(std::string_view line, std::size_t number,
                                         std::vector<Segment>& segments) {
  const auto fault = [number](std::string message) {
    return FileFault{number, std::move(message)};
  };
  if (line.substr(0, kSegmentLinePrefix.size()) != kSegmentLinePrefix)
    return fault("not a segment line (\"@ address name\")");
  line.remove_prefix(kSegmentLinePrefix.size());
  std::int64_t address = 0;
  std::size_t digits = 0;
  // Stops at the first character that is no hex digit: "1F" gives 1 * 16 + 15 = 31, while "5G"
  // stops at G and is refused below because no space follows the digits.
  for (; digits < line.size() && hexDigit(line[digits]) >= 0; ++digits) {
    address = address * 16 + hexDigit(line[digits]);
    if (address > kLargestAddress) return fault("segment address out of range");
  }
  if (digits == 0) return fault("segment line without an address");
  line.remove_prefix(digits);
  if (!line.empty() && line.front() != ' ') return fault("segment address is not hexadecimal");
  // Just one space is taken off, so a second one lands in the name and tokenName refuses it. With
  // nothing after the address the name is empty, which is allowed.
  const std::string_view name = line.empty() ? line : line.substr(1);
  if (!tokenName(name)) return fault("segment name is not a single source token");
  if (!segments.empty()) {
    // Comparing with the last name is enough, because the names before it already ascend strictly.
    // A repeat of an earlier name therefore shows up as out of order, not as repeated.
    const int order = compareNames(segments.back().name, name);
    if (order == 0) return fault("segment name repeated");
    if (order > 0) return fault("segment lines out of order");
  }
  segments.push_back(Segment{std::string(name), address});
  return std::nullopt;
}

std::variant<ProgramFile, FileFault> readObject(std::string_view bytes) {
  ProgramFile file;
  file.format = FileFormat::Object;
  Lines lines(bytes);
  for (std::size_t row = 0; row < kObjectRows; ++row) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) return truncated("object file", row, kObjectRows, "image rows");
    // Sixteen bytes make eight words, so row 2 starts at word 16.
    if (!readImageRow(*line, &file.words[row * kObjectRowBytes / 2])) {
      // A bad row that ends the text without a line end is reported as a truncation; a complete
      // last row is accepted without one.
      if (lines.cutShort()) return truncated("object file", row, kObjectRows, "image rows");
      return FileFault{lines.number(), "not an image row of 16 hexadecimal bytes"};
    }
  }
  while (const std::optional<std::string_view> line = lines.next()) {
    // Blank lines are passed over only when nothing but blank lines follows. One with a segment
    // line after it goes to readSegmentLine and is a fault.
    if (line->empty() && lines.blankToTheEnd()) break;
    if (std::optional<FileFault> fault = readSegmentLine(*line, lines.number(), file.segments))
      return *fault;
  }
  return file;
}

std::variant<ProgramFile, FileFault> readBinary(std::string_view bytes) {
  ProgramFile file;
  file.format = FileFormat::Binary;
  Lines lines(bytes);
  std::array<unsigned, kSegmentLines> segmentLines{};
  // The segment lines come first and the words after them, so the index decides both the expected
  // width and where the value goes.
  for (std::size_t i = 0; i < kBinaryLines; ++i) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) return truncated("binary file", i, kBinaryLines, "lines");
    const std::optional<unsigned> value =
        binaryLine(*line, i < kSegmentLines ? kSegmentBits : kWordBits);
    if (!value && lines.cutShort()) return truncated("binary file", i, kBinaryLines, "lines");
    if (!value) {
      return FileFault{i + 1, i < kSegmentLines ? "not a segment line of 8 binary digits"
                                                : "not a word of 16 binary digits"};
    }
    if (i < kSegmentLines) {
      segmentLines[i] = *value;
    } else {
      file.words[i - kSegmentLines] = static_cast<std::uint16_t>(*value);
    }
  }
  if (const std::optional<std::string_view> extra = lines.next();
      extra && !(extra->empty() && lines.blankToTheEnd()))
    return FileFault{kBinaryLines + 1, "more lines than a binary file has"};
  // Only fillers at the end are dropped; one before a real segment line stays, as a segment at
  // that address. With 00000101 and then two fillers, count falls from 3 to 1 and seg1 at address
  // 5 remains.
  std::size_t count = kSegmentLines;
  while (count > 0 && segmentLines[count - 1] == kSegmentFiller) --count;
  for (std::size_t i = 0; i < count; ++i)
    file.segments.push_back(Segment{std::string(kBinarySegmentNames[i]), segmentLines[i]});
  return file;
}

}  // namespace

std::variant<ProgramFile, FileFault> readProgramFile(std::string_view bytes) {
  const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (bytes.empty()) return FileFault{0, "empty file, not a program file"};
  // The emptiness test is needed because binaryLine accepts an empty line of zero digits. An
  // object row cannot pass as binary, since its third character is a space.
  if (!first.empty() && binaryLine(first, first.size())) return readBinary(bytes);
  if (first.size() >= 3 && hexDigit(first[0]) >= 0 && hexDigit(first[1]) >= 0 && first[2] == ' ')
    return readObject(bytes);
  return FileFault{0, "not a program file written by nimtor (.hex or .bin)"};
}

}  // namespace nimtor
