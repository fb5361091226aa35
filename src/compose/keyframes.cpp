// Reading keyframe files. A line is a `leds` line, a `repeat` line or a keyframe; words are
// compared without regard to case. Each faulty line gives one message and reading goes on,
// so a file's faults show together; a block is judged as a whole when the next one starts.
#include "compose/keyframes.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/spelling.hpp"
#include "runtime/text.hpp"
#include "source/operands.hpp"

namespace nimtor::compose {

namespace {

// The text is a view into the line being read, so it holds only while the caller's buffer does.
// The column counts bytes, not characters.
struct Token {
  std::string_view text;
  std::size_t column = 0;  // 1-based
};

// The tokens of a line without its comment: separated by spaces, tabs and commas.
std::vector<Token> tokensOf(std::string_view line) {
  // Without a semicolon find gives npos and substr keeps the whole line. Only the tail is cut, so
  // the columns of the words before it stay right.
  line = line.substr(0, line.find(';'));
  std::vector<Token> tokens;
  std::size_t i = 0;
  for (;;) {
    // Counting '\r' as a separator gives lines ending in CR LF the same words as lines ending in
    // LF. Runs of separators yield no empty token, which keyframe() relies on when it reads the
    // first character unchecked.
    i = line.find_first_not_of(" \t,\r", i);
    if (i == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t,\r", i), line.size());
    tokens.push_back({line.substr(i, end - i), i + 1});
    i = end;
  }
  return tokens;
}

std::string lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A word as a message shows it: at most 32 bytes, those outside printable ASCII as '?', so
// that a file of another kind does not fill the terminal with its bytes.
std::string shown(std::string_view word) {
  std::string text;
  for (char c : word.substr(0, 32)) {
    const auto byte = static_cast<unsigned char>(c);
    // Each byte is judged alone, so a letter of two UTF-8 bytes shows as two question marks.
    text += byte < 0x20 || byte >= 0x7F ? '?' : c;
  }
  return quoted(word.size() > 32 ? text + "..." : text);
}

// "unknown word", with the format's word it is closest to.
std::string unknown(std::string_view word) {
  ClosestSpelling closest(word);
  // A known word in the wrong place, such as aux at the start of a line, is not offered as a
  // candidate, or the message could suggest the very word that was typed.
  for (std::string_view known : {"leds", "repeat", "forever", "aux"})
    if (lower(word) != known) closest.consider(known);
  std::string message = "unknown word " + shown(word);
  if (closest.best()) message += ": did you mean " + std::string(*closest.best()) + "?";
  return message;
}

bool allDigits(std::string_view text) {
  // all_of is true for an empty range, so emptiness has to be tested separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most 9 digits, or none.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  if (!allDigits(text)) return std::nullopt;
  // Leading zeros do not count towards the nine digits: "0000000255" is 255. For zeros alone the
  // search gives npos, which min turns into the text's size; that leaves no significant digits and
  // the value 0.
  const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
  // A longer number comes back as 1000000000, one more than nine digits can hold. That exceeds the
  // limits the callers test, so they report it as out of range rather than as no number, and the
  // sum below cannot overflow.
  if (text.size() - first > 9) return std::int64_t{1000000000};
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// 0 for LEDs 1 to 9 is bit 0 to 8; aux is bit 9; none for another word.
std::optional<std::size_t> outputOf(std::string_view text) {
  if (lower(text) == "aux") return kAux;
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') return static_cast<std::size_t>(text[0] - '1');
  return std::nullopt;
}

// The seconds are kept beside the tick because two different times can round to one tick, and then
// only the seconds tell their order.
struct Keyframe {
  Tick tick = 0;
  double seconds = 0;
  int level = 0;
  std::int64_t line = 0;
};

// A plays of 0 means for ever. Outputs stays 0 when the leds line failed before naming a valid
// output, and closeBlock() then adds no fault of its own.
struct Block {
  Outputs outputs = 0;
  std::int64_t line = 0;
  std::int64_t plays = 1;
  std::int64_t repeatLine = 0;  // 0: no repeat line
  std::size_t repeatColumn = 0;
  std::vector<Keyframe> keyframes;
  std::size_t faultsBefore = 0;  // faults found before its leds line
};

// Call line() for the lines in file order, then finish() once: the checks on a whole block run
// only when the next leds line or finish() closes it. Repeat and keyframe lines apply to the last
// block. A faulty line can leave its block incomplete, so the blocks are fit for use only when
// faults is empty.
class Reader {
 public:
  std::vector<Diagnostic> faults;
  std::vector<Block> blocks;

  void line(std::int64_t number, std::string_view text) {
    const std::vector<Token> tokens = tokensOf(text);
    if (tokens.empty()) return;
    number_ = number;
    const std::string word = lower(tokens[0].text);
    if (word == "leds") {
      leds(tokens);
    } else if (word == "repeat") {
      repeat(tokens);
    } else {
      // Any other first word lands here; keyframe() itself tells a time from a misspelt word.
      keyframe(tokens);
    }
  }

  void finish() {
    if (!blocks.empty()) closeBlock();
  }

 private:
  void fail(const Token& at, std::string message) {
    faults.push_back({number_, at.column, std::move(message)});
  }
  void fail(std::size_t column, std::string message) {
    faults.push_back({number_, column, std::move(message)});
  }

  void leds(const std::vector<Token>& tokens) {
    // The block before is closed first, so that its closing faults are already in the count stored
    // in faultsBefore and are not taken for faults of the new block.
    if (!blocks.empty()) closeBlock();
    // The block is added even if the rest of this line fails. The lines below it then have a block
    // to go to and do not each complain of a missing leds line.
    Block& block = blocks.emplace_back();
    block.line = number_;
    block.faultsBefore = faults.size();
    if (tokens.size() == 1) {
      fail(tokens[0].column + tokens[0].text.size(), "leds needs outputs: 1 to 9, aux");
      return;
    }
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const std::optional<std::size_t> o = outputOf(tokens[i].text);
      if (!o) {
        fail(tokens[i], "unknown output " + shown(tokens[i].text) + ": outputs are 1 to 9 and aux");
        return;
      }
      const Outputs bit = static_cast<Outputs>(1u << *o);
      const std::string name = outputsText(bit);
      if ((block.outputs & bit) != 0) {
        fail(tokens[i], name + " is named twice in this block");
        return;
      }
      // The bound leaves out the last block, which is the one being read; repeats within it were
      // caught just above.
      for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
        if ((blocks[b].outputs & bit) != 0) {
          fail(tokens[i], name + " is already in the block of line " + std::to_string(blocks[b].line) +
                              ": an output belongs to one block");
          return;
        }
      }
      // Bits set before a faulty word stay set, so a later block that names one of these outputs
      // is still told of the clash.
      block.outputs |= bit;
    }
  }

  void repeat(const std::vector<Token>& tokens) {
    if (blocks.empty()) {
      fail(tokens[0], "repeat before the first leds line");
      return;
    }
    Block& block = blocks.back();
    if (tokens.size() == 1) {
      fail(tokens[0].column + tokens[0].text.size(), "repeat needs forever or a number of plays");
      return;
    }
    if (tokens.size() > 2) {
      fail(tokens[2], "unknown word " + shown(tokens[2].text) + ": repeat takes forever or one number");
      return;
    }
    // repeatLine is set only once a repeat line has passed every check, so a correct line after a
    // faulty one is accepted and not called a second repeat.
    if (block.repeatLine != 0) {
      fail(tokens[0], "repeat given twice in this block (first on line " +
                          std::to_string(block.repeatLine) + ")");
      return;
    }
    const Token& count = tokens[1];
    if (lower(count.text) == "forever") {
      block.plays = 0;
    } else if (const std::optional<std::int64_t> n = wholeNumber(count.text)) {
      // Zero is refused here, so a plays of 0 can come only from the word forever.
      if (*n < 1 || *n > kMostPlays) {
        fail(count, "repeat " + std::string(count.text) + " out of range: 1 to " +
                        std::to_string(kMostPlays) + " plays, or forever");
        return;
      }
      block.plays = *n;
    } else {
      const std::string message = unknown(count.text);
      fail(count, message.find("did you mean") != std::string::npos
                      ? message
                      : message + ": repeat takes forever or a number of plays");
      return;
    }
    block.repeatLine = number_;
    block.repeatColumn = tokens[0].column;
  }

  void keyframe(const std::vector<Token>& tokens) {
    const Token& time = tokens[0];
    // A time starts with a digit, or a point or sign and then a digit.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view t = time.text;
    // A leading sign is let through so that "-1" is judged as a time and not reported as an
    // unknown word. The size tests come before t[1] and t[2] are read.
    const bool number = digit(t[0]) || (t.size() > 1 && (t[0] == '.' || t[0] == '-' || t[0] == '+') &&
                                        (digit(t[1]) || (t[1] == '.' && t.size() > 2 && digit(t[2]))));
    if (!number) {
      fail(time, unknown(time.text));
      return;
    }
    if (blocks.empty()) {
      fail(time, "keyframe before the first leds line");
      return;
    }
    // The parsed length must cover the whole word. strtod below stops at the first character it
    // cannot use and would drop the rest without a word.
    if (const std::optional<ParsedTime> read = parseTime(time.text);
        !read || read->length != time.text.size()) {
      fail(time, "time " + shown(time.text) + " is no number of seconds");
      return;
    }
    // The program sets no locale, so the decimal point is '.'.
    const double seconds = std::strtod(std::string(time.text).c_str(), nullptr);
    // Written as a negated "in range" so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(seconds >= 0 && seconds <= kLatestKeyframe)) {
      fail(time, "time " + std::string(time.text) + " out of range: 0 to 100000 s");
      return;
    }
    if (tokens.size() < 2) {
      fail(time.column + time.text.size(), "keyframe needs a level after its time");
      return;
    }
    const Token& level = tokens[1];
    const std::optional<std::int64_t> value = wholeNumber(level.text);
    if (!value) {
      fail(level, "level " + shown(level.text) + " is no whole number from 0 to 255");
      return;
    }
    if (*value > 255) {
      fail(level, "level " + std::string(level.text) + " out of range: 0 to 255");
      return;
    }
    if (tokens.size() > 2) {
      fail(tokens[2], unknown(tokens[2].text) + ": a keyframe is a time and a level");
      return;
    }
    Block& block = blocks.back();
    const Tick tick = sim::tickAt(seconds);
    // The test is on the tick, so a first time just above 0 that rounds to tick 0 is accepted.
    if (block.keyframes.empty() && tick != 0) {
      fail(time, "no keyframe at 0: a block's first keyframe is at 0 s");
      return;
    }
    // Equal times pass, as two keyframes at one time make a jump. Comparing seconds also catches a
    // step back too small to change the tick.
    if (!block.keyframes.empty() && seconds < block.keyframes.back().seconds) {
      fail(time, "time " + std::string(time.text) + " goes back: the keyframe before is at " +
                     secondsText(block.keyframes.back().tick) + " s");
      return;
    }
    block.keyframes.push_back({tick, seconds, static_cast<int>(*value), number_});
  }

  void closeBlock() {
    const Block& block = blocks.back();
    if (block.outputs == 0) return;  // its leds line failed
    if (block.keyframes.empty()) {
      // Its keyframe lines may all have had faults of their own.
      if (faults.size() == block.faultsBefore)
        faults.push_back({block.line, 1, "the block has no keyframes: its first is at 0 s"});
      return;
    }
    // Times never go back within a block, so the last keyframe has the latest tick and sets the
    // period.
    const Tick period = block.keyframes.back().tick;
    if (block.repeatLine != 0 && period == 0) {
      faults.push_back({block.repeatLine, block.repeatColumn,
                        "repeat with a period of 0: the block's last keyframe is at 0 s"});
    } else if (block.plays > 1 && block.plays * period + kSecond > kLongestLight) {
      faults.push_back({block.repeatLine, block.repeatColumn,
                        "the block lasts " + std::to_string(block.plays) + " times " +
                            secondsText(period) + " s: a light lasts at most 1000000 s"});
    }
  }

  // The line fail() reports. closeBlock() gives its own lines instead, because by then this may
  // already be the next leds line.
  std::int64_t number_ = 0;
};

// The tick at which the rounded line from (0, a) to (span, b) first shows a level `steps`
// away from a, for 1 <= steps <= |b - a|. Levels round a half up.
Tick crossing(int a, int b, Tick span, int steps) {
  const Tick m = std::abs(b - a);
  const Tick twice = (2 * steps - 1) * span;  // the line is at a +- (steps - 1/2) at twice / 2m
  // Rising takes the ceiling, falling the floor plus one, since a half rounds up. From 0 to 1 over
  // 10 ticks, twice is 10 and m is 1: (10 + 1) / 2 = 5, where 0.5 shows as 1. From 1 to 0 it is 10
  // / 2 + 1 = 6, as tick 5 still shows 1.
  return b > a ? (twice + 2 * m - 1) / (2 * m) : twice / (2 * m) + 1;
}

// Lists only the ticks at which the level changes. The block needs at least one keyframe; with a
// period of 0 the play stays empty and only the end level counts.
Track trackOf(const Block& block) {
  Track track;
  const std::vector<Keyframe>& keys = block.keyframes;
  track.period = keys.back().tick;
  track.plays = track.period == 0 ? 1 : block.plays;
  track.end = keys.back().level;
  if (track.period == 0) return track;
  const auto add = [&](Tick tick, int level) {
    // The last level given for a tick wins. From 0 to 10 over 2 ticks, steps 1 to 5 all fall on
    // tick 1 and replace one another, leaving level 5, which is the line's value there.
    if (!track.play.empty() && track.play.back().tick == tick) track.play.pop_back();
    if (track.play.empty() || track.play.back().level != level) track.play.push_back({tick, level});
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Keyframes at the period itself lie outside the play; the last one's level is in track.end.
    if (keys[i].tick >= track.period) break;
    add(keys[i].tick, keys[i].level);
    if (i + 1 == keys.size() || keys[i + 1].tick == keys[i].tick) continue;
    const int a = keys[i].level;
    const int b = keys[i + 1].level;
    const Tick span = keys[i + 1].tick - keys[i].tick;
    for (int s = 1; s <= std::abs(b - a); ++s) {
      const Tick at = keys[i].tick + crossing(a, b, span, s);
      // A step that falls on the next keyframe's tick is left to that keyframe, which adds its own
      // level or ends the play.
      if (at >= keys[i + 1].tick) break;
      add(at, b > a ? a + s : a - s);
    }
  }
  return track;
}

}  // namespace

std::variant<Light, std::vector<Diagnostic>> readKeyframes(std::string_view text) {
  Reader reader;
  std::int64_t number = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    reader.line(++number, text.substr(at, end - at));
    at = end + 1;
  }
  reader.finish();
  if (reader.blocks.empty() && reader.faults.empty())
    reader.faults.push_back({1, 1, "no leds line: a light file is made of blocks, each started by one"});
  if (!reader.faults.empty()) {
    // Faults of a whole block are found after those of its later lines, so they must be sorted
    // back into place. A stable sort keeps faults of one line in the order they were found.
    std::stable_sort(reader.faults.begin(), reader.faults.end(),
                     [](const Diagnostic& x, const Diagnostic& y) { return x.line < y.line; });
    return reader.faults;
  }
  Light light;
  for (const Block& block : reader.blocks) {
    // With no faults, each block has outputs and at least one keyframe, as trackOf() needs.
    const Track track = trackOf(block);
    std::vector<Tick> anchors;
    for (std::size_t i = 0; i < block.keyframes.size(); ++i) {
      const Keyframe& k = block.keyframes[i];
      if (anchors.empty() || anchors.back() != k.tick) anchors.push_back(k.tick);
      // Records ramps that change by more than one level per tick, such as 10 levels in 4 ticks.
      // They are noted, not refused; a jump within one tick is left out.
      if (i > 0 && k.tick > block.keyframes[i - 1].tick &&
          std::abs(k.level - block.keyframes[i - 1].level) > k.tick - block.keyframes[i - 1].tick) {
        light.steep.push_back({block.outputs, block.keyframes[i - 1].tick, k.tick,
                               std::abs(k.level - block.keyframes[i - 1].level), k.line});
      }
    }
    for (std::size_t o = 0; o < kOutputs; ++o) {
      if ((block.outputs >> o & 1) == 0) continue;
      light.tracks[o] = track;
      light.anchors[o] = anchors;
      light.lines[o] = block.line;
    }
  }
  return light;
}

}  // namespace nimtor::compose
