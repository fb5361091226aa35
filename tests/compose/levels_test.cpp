// The levels reader: rows back into tracks, held after --until or looped with --period,
// and the message of each kind of bad file.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "compose/levels.hpp"

namespace nimtor::compose {
namespace {

const std::string kHeader = "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n";

// Reads the text and gives its fault as "LINE:COLUMN: message", or "" when it reads as a light.
// The reader is expected to stop at a single fault, whereas the keyframe reader collects one for
// each bad line.
std::string faultOf(std::string_view text, const LevelsOptions& options = {}) {
  const auto read = readLevels(text, options);
  const auto* faults = std::get_if<std::vector<Diagnostic>>(&read);
  if (faults == nullptr) return "";
  EXPECT_EQ(faults->size(), 1u);
  const Diagnostic& d = faults->front();
  return std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message;
}

struct BadRow {
  std::string text;
  LevelsOptions options;
  // Empty when the file must read without a fault.
  std::string_view fault;
};

TEST(Levels, Messages) {
  const BadRow kRows[] = {
      {"tick,led1\n0,0\n", {}, "1:1: a levels file starts with the line tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux"},
      {kHeader, {}, "1:1: no rows: the first row is at tick 0"},
      {kHeader + "5,0,0,0,0,0,0,0,0,0,0\n", {}, "2:1: the first row is at tick 0"},
      {kHeader + "0,0,0,0,0,0,0,0,0,0\n", {}, "2:1: a row has 11 numbers: the tick, then the levels of led1 to led9 and aux"},
      {kHeader + "0,0,0,0,0,0,0,0,0,0,0,0\n", {}, "2:1: a row has 11 numbers: the tick, then the levels of led1 to led9 and aux"},
      {kHeader + "0,0,0,256,0,0,0,0,0,0,0\n", {}, "2:7: level 256 out of range: 0 to 255"},
      {kHeader + "0,0,x,0,0,0,0,0,0,0,0\n", {}, "2:5: level \"x\" is no whole number"},
      {kHeader + "0,0,0,0,0,0,0,0,0,0,\n", {}, "2:21: level \"\" is no whole number"},
      {kHeader + "0,0,0,0,0,0,0,0,0,0,0\n-4,0,0,0,0,0,0,0,0,0,0\n", {}, "3:1: tick \"-4\" is no whole number"},
      {kHeader + "0,0,0,0,0,0,0,0,0,0,0\n9,1,0,0,0,0,0,0,0,0,0\n9,2,0,0,0,0,0,0,0,0,0\n", {},
       "4:1: tick 9 does not come after the row before (tick 9)"},
      // With --period the rows after the first period must repeat it.
      {kHeader + "0,9,0,0,0,0,0,0,0,0,0\n4,0,0,0,0,0,0,0,0,0,0\n10,9,0,0,0,0,0,0,0,0,0\n", {std::nullopt, 10}, ""},
      {kHeader + "0,9,0,0,0,0,0,0,0,0,0\n4,0,0,0,0,0,0,0,0,0,0\n10,9,0,0,0,0,0,0,0,0,0\n15,0,0,0,0,0,0,0,0,0,0\n",
       {std::nullopt, 10}, "4:1: the levels from tick 14 differ from those one period (10 ticks) before: the rows are no loop of that period"},
      {kHeader + "0,9,0,0,0,0,0,0,0,0,0\n4,0,0,0,0,0,0,0,0,0,0\n11,9,0,0,0,0,0,0,0,0,0\n", {std::nullopt, 10},
       "3:1: the levels from tick 10 differ from those one period (10 ticks) before: the rows are no loop of that period"},
  };
  for (const BadRow& r : kRows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(faultOf(r.text, r.options), r.fault);
  }
}

TEST(Levels, CarriageReturnsAndAFinalLineEnd) {
  // The carriage return must spoil neither the header match nor the last number of the row.
  const std::string crlf = "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\r\n0,1,2,3,4,5,6,7,8,9,10\r\n";
  EXPECT_EQ(faultOf(crlf), "");
  EXPECT_EQ(faultOf(kHeader + "0,1,2,3,4,5,6,7,8,9,10"), "");
}

// Rows before the light's end make each output's play; the row in force at the end is
// the level held after it.
TEST(Levels, TracksHeldAfterTheEnd) {
  // Without options the light ends at the last row, tick 8, whose levels are then held and are not
  // part of the play.
  const std::string text = kHeader +
                           "0,0,7,0,0,0,0,0,0,0,0\n"
                           "3,1,7,0,0,0,0,0,0,0,0\n"
                           "5,2,0,0,0,0,0,0,0,0,0\n"
                           "8,0,0,0,0,0,0,0,0,0,4\n";
  // One period of 6 ticks and the start of the next: the rows at 6 and 9 repeat those at 0 and 3.
  const std::string loop = kHeader +
                           "0,0,7,0,0,0,0,0,0,0,0\n"
                           "3,1,7,0,0,0,0,0,0,0,0\n"
                           "5,2,0,0,0,0,0,0,0,0,0\n"
                           "6,0,7,0,0,0,0,0,0,0,0\n"
                           "9,1,7,0,0,0,0,0,0,0,0\n";
  struct Row {
    LevelsOptions options;
    std::size_t output;
    Track track;
    // Null means the first file, text.
    const std::string* text = nullptr;
  };
  // A play lists only changes: LED 2 has no entry at tick 3, where it stays at 7. An end at tick 6
  // holds the 2 set at tick 5, and an end on tick 5 leaves that row out of the play but still
  // holds its 2. An end at 0 leaves an empty play. Plays of 0 mean a loop without end.
  const Row kRows[] = {
      {{}, 0, {{{0, 0}, {3, 1}, {5, 2}}, 8, 1, 0}},              // to the last row
      {{}, 1, {{{0, 7}, {5, 0}}, 8, 1, 0}},
      {{}, kAux, {{{0, 0}}, 8, 1, 4}},
      {{6, std::nullopt}, 0, {{{0, 0}, {3, 1}, {5, 2}}, 6, 1, 2}},  // --until between rows
      {{5, std::nullopt}, 0, {{{0, 0}, {3, 1}}, 5, 1, 2}},          // --until on a row
      {{20, std::nullopt}, kAux, {{{0, 0}, {8, 4}}, 20, 1, 4}},     // past the last row
      {{0, std::nullopt}, 1, {{}, 0, 1, 7}},
      // A loop: the second period's rows repeat the first; a play ends where it starts.
      {{std::nullopt, 6}, 0, {{{0, 0}, {3, 1}, {5, 2}}, 6, 0, 0}, &loop},
      {{std::nullopt, 6}, 1, {{{0, 7}, {5, 0}}, 6, 0, 7}, &loop},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.output);
    const std::string& file = r.text != nullptr ? *r.text : text;
    const auto read = readLevels(file, r.options);
    // Stops here on a fault, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<Light>(read)) << faultOf(file, r.options);
    const Track& t = *std::get<Light>(read).tracks[r.output];
    EXPECT_EQ(t.play, r.track.play);
    EXPECT_EQ(t.period, r.track.period);
    EXPECT_EQ(t.plays, r.track.plays);
    EXPECT_EQ(t.end, r.track.end);
  }
}

TEST(Levels, ToldApartFromKeyframes) {
  EXPECT_TRUE(isLevels(kHeader));
  // The start of the header is enough here, though readLevels refuses this same line as
  // incomplete.
  EXPECT_TRUE(isLevels("tick,led1\n"));
  EXPECT_FALSE(isLevels("leds 1\n0 0\n"));
  // The match is at the very first character, so a leading space rules it out.
  EXPECT_FALSE(isLevels(" tick,led1\n"));
}

}  // namespace
}  // namespace nimtor::compose
