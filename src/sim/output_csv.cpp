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

// The kernel took half as long for blocks of this size as for 64 KiB ones.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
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

// Writes the tick at `row`; returns where it ends. Ticks only grow, and mostly by a
// little: adding the difference to the last tick's digits costs less than writing them
// anew. The digits change in the row and in tickText_ alike, one by one: copying them
// whole just after changing them made the processor wait for the fresh stores.
char* OutputCsv::spellTick(std::int64_t tick, char* row) {
  const std::int64_t step = tick - tick_;
  tick_ = tick;
  std::memcpy(row, tickText_.data(), tickText_.size());
  if (tickSize_ != 0 && step >= 0 && step <= 9) {
    auto carry = static_cast<int>(step);
    for (std::size_t i = tickSize_; carry != 0 && i > 0; --i) {
      const int digit = tickText_[i - 1] - '0' + carry;
      carry = digit >= 10 ? 1 : 0;
      tickText_[i - 1] = row[i - 1] = static_cast<char>('0' + digit - 10 * carry);
    }
    if (carry == 0) return row + tickSize_;
  }
  // The first tick, a long step, or a tick that gains a digit.
  tickSize_ = static_cast<std::size_t>(
      std::to_chars(tickText_.data(), tickText_.data() + tickText_.size(), tick).ptr -
      tickText_.data());
  std::memcpy(row, tickText_.data(), tickText_.size());
  return row + tickSize_;
}

void OutputCsv::outputs(std::int64_t tick, const Levels& levels) {
  char* const row = block_.data() + used_;
  char* end = spellTick(tick, row);
  for (std::uint8_t level : levels) {
    const LevelText& text = kLevelTexts[level];
    std::memcpy(end, text.chars.data(), text.chars.size());
    end += text.size;
  }
  *end++ = '\n';
  used_ += static_cast<std::size_t>(end - row);
  if (used_ >= kBlockBytes) flush();
}

OutputCsv::~OutputCsv() {
  if (used_ > 0) flush();
}

void OutputCsv::finished(const RunResult& /*result*/) {
  flush();
}

void OutputCsv::flush() {
  out_.write(block_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

}  // namespace nimtor::sim
