// Rows are written straight into a block that is handed to the stream when it fills and
// at the end of the run: a fast animation has a row per tick, and appending each row's
// pieces to a string, or each row to the stream, cost more than making the digits.
#include "sim/output_csv.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace nimtor::sim {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
// The longest row: a tick of 20 characters and ten ",255", then the line end.
constexpr std::size_t kLongestRow = 20 + 4 * kOutputCount + 1;

// ",0" to ",255", each copied whole: a row holds ten levels, and spelling out their
// digits was most of the cost of a row.
struct LevelText {
  std::array<char, 4> chars{};
  std::size_t size = 0;
};
constexpr std::array<LevelText, 256> kLevelTexts = [] {
  std::array<LevelText, 256> texts{};
  for (unsigned level = 0; level < texts.size(); ++level) {
    LevelText& t = texts[level];
    t.chars[t.size++] = ',';
    if (level >= 100) t.chars[t.size++] = static_cast<char>('0' + level / 100);
    if (level >= 10) t.chars[t.size++] = static_cast<char>('0' + level / 10 % 10);
    t.chars[t.size++] = static_cast<char>('0' + level % 10);
  }
  return texts;
}();

}  // namespace

OutputCsv::OutputCsv(std::ostream& out) : out_(out), block_(kBlockBytes + kLongestRow, '\0') {
  std::string header = "tick";
  for (std::string_view name : kOutputNames) {
    header += ',';
    header += name;
  }
  header += '\n';
  out_ << header;
}

void OutputCsv::outputs(std::int64_t tick, const Levels& levels) {
  char* const row = block_.data() + used_;
  char* end = std::to_chars(row, row + kLongestRow, tick).ptr;
  for (std::uint8_t level : levels) {
    const LevelText& text = kLevelTexts[level];
    std::memcpy(end, text.chars.data(), text.chars.size());
    end += text.size;
  }
  *end++ = '\n';
  used_ += static_cast<std::size_t>(end - row);
  if (used_ >= kBlockBytes) flush();
}

void OutputCsv::finished(const RunResult& /*result*/) {
  flush();
}

void OutputCsv::flush() {
  out_.write(block_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

}  // namespace nimtor::sim
