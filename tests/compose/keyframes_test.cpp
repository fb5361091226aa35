// The keyframe reader: what good files become (tracks worked out by hand from the
// rounding rules) and every message a bad one gets, with its line and column.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "compose/keyframes.hpp"

namespace nimtor::compose {
namespace {

// "LINE:COLUMN: message" for each fault, or "" when the file reads.
std::string faultsOf(std::string_view text) {
  const auto read = readKeyframes(text);
  const auto* faults = std::get_if<std::vector<Diagnostic>>(&read);
  if (faults == nullptr) return "";
  std::string all;
  for (const Diagnostic& d : *faults)
    all += std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + "\n";
  return all;
}

struct BadRow {
  std::string text;
  std::string faults;
};

TEST(Keyframes, Messages) {
  const BadRow kRows[] = {
      {"", "1:1: no leds line: a light file is made of blocks, each started by one\n"},
      {"; only a comment\n\n", "1:1: no leds line: a light file is made of blocks, each started by one\n"},
      {"0 0\n", "1:1: keyframe before the first leds line\n"},
      {"repeat 2\n", "1:1: repeat before the first leds line\n"},
      {"leds\n0 0\n", "1:5: leds needs outputs: 1 to 9, aux\n"},
      {"leds 10\n0 0\n", "1:6: unknown output \"10\": outputs are 1 to 9 and aux\n"},
      {"leds 0\n0 0\n", "1:6: unknown output \"0\": outputs are 1 to 9 and aux\n"},
      {"leds 1 1\n0 0\n", "1:8: LED 1 is named twice in this block\n"},
      {"leds aux AUX\n0 0\n", "1:10: aux is named twice in this block\n"},
      {"leds 1 2\n0 0\nleds 3 2\n0 0\n",
       "3:8: LED 2 is already in the block of line 1: an output belongs to one block\n"},
      {"leds 1\n", "1:1: the block has no keyframes: its first is at 0 s\n"},
      {"leds 1\n0.5 10\n", "2:1: no keyframe at 0: a block's first keyframe is at 0 s\n"},
      {"leds 1\n0 0\n2 10\n1 5\n", "4:1: time 1 goes back: the keyframe before is at 2.00 s\n"},
      {"leds 1\n0 256\n", "2:3: level 256 out of range: 0 to 255\n"},
      {"leds 1\n0 -1\n", "2:3: level \"-1\" is no whole number from 0 to 255\n"},
      {"leds 1\n0 1.5\n", "2:3: level \"1.5\" is no whole number from 0 to 255\n"},
      {"leds 1\n0\n", "2:2: keyframe needs a level after its time\n"},
      {"leds 1\n0 0 7\n", "2:5: unknown word \"7\": a keyframe is a time and a level\n"},
      {"leds 1\n0 0\n-1 0\n", "3:1: time -1 out of range: 0 to 100000 s\n"},
      {"leds 1\n0 0\n100000.5 0\n", "3:1: time 100000.5 out of range: 0 to 100000 s\n"},
      {"leds 1\n0 0\n1x 0\n", "3:1: time \"1x\" is no number of seconds\n"},
      {"leds 1\nblink 0\n", "2:1: unknown word \"blink\"\n"},
      {"led 1\n0 0\n", "1:1: unknown word \"led\": did you mean leds?\n2:1: keyframe before the first leds line\n"},
      {"leds 1\nrepeat forver\n0 0\n1 1\n", "2:8: unknown word \"forver\": did you mean forever?\n"},
      {"leds 1\n.segment main\n", "2:1: unknown word \".segment\"\n"},
      {"leds 1\n\x7f\x01\xc3\xa9\n", "2:1: unknown word \"????\"\n"},
      {"leds 1\n" + std::string(40, 'x') + "\n", "2:1: unknown word \"" + std::string(32, 'x') + "...\"\n"},
      {"leds 1\n.5 0\n", "2:1: no keyframe at 0: a block's first keyframe is at 0 s\n"},
      {"leds 1\nrepeat\n0 0\n1 1\n", "2:7: repeat needs forever or a number of plays\n"},
      {"leds 1\nrepeat 0\n0 0\n1 1\n", "2:8: repeat 0 out of range: 1 to 65536 plays, or forever\n"},
      {"leds 1\nrepeat 65537\n0 0\n1 1\n", "2:8: repeat 65537 out of range: 1 to 65536 plays, or forever\n"},
      {"leds 1\nrepeat often\n0 0\n1 1\n",
       "2:8: unknown word \"often\": repeat takes forever or a number of plays\n"},
      {"leds 1\nrepeat 2 forever\n0 0\n1 1\n", "2:10: unknown word \"forever\": repeat takes forever or one number\n"},
      {"leds 1\nrepeat 2\nrepeat 3\n0 0\n1 1\n", "3:1: repeat given twice in this block (first on line 2)\n"},
      {"leds 1\nrepeat forever\n0 5\n", "2:1: repeat with a period of 0: the block's last keyframe is at 0 s\n"},
      {"leds 1\nrepeat 2\n0 5\n0 7\n", "2:1: repeat with a period of 0: the block's last keyframe is at 0 s\n"},
      {"leds 1\nrepeat 65536\n0 0\n100000 1\n",
       "2:1: the block lasts 65536 times 100000.00 s: a light lasts at most 1000000 s\n"},
      // Each faulty line gets its message, in line order, and reading goes on.
      {"leds 1 12\n0 0\n0.5 300\nleds 2\nrepeat 0\n0 0\n",
       "1:8: unknown output \"12\": outputs are 1 to 9 and aux\n"
       "3:5: level 300 out of range: 0 to 255\n"
       "5:8: repeat 0 out of range: 1 to 65536 plays, or forever\n"},
  };
  for (const BadRow& r : kRows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(faultsOf(r.text), r.faults);
  }
}

struct GoodRow {
  std::string_view text;
  std::size_t output;  // 0 for LED 1
  Track track;
};

TEST(Keyframes, Tracks) {
  const GoodRow kRows[] = {
      // 4 ticks from 0 to 4: one level a tick, the last at the period.
      {"leds 1\n0 0\n0.001953125 4\n", 0, {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 4, 1, 4}},
      // Halves round up: 0.5 at tick 1 going up shows 1, going down shows 1 too.
      {"leds 1\n0 0\n0.0009765625 1\n", 0, {{{0, 0}, {1, 1}}, 2, 1, 1}},
      {"leds 1\n0 1\n0.0009765625 0\n", 0, {{{0, 1}}, 2, 1, 0}},
      // 0 to 3 over 4 ticks: 0.75, 1.5, 2.25 at ticks 1 to 3 show 1, 2, 2.
      {"leds 2\n0 0\n0.001953125 3\n", 1, {{{0, 0}, {1, 1}, {2, 2}}, 4, 1, 3}},
      // A time of half a tick rounds up to tick 1.
      {"leds 1\n0 0\n0.000244140625 9\n", 0, {{{0, 0}}, 1, 1, 9}},
      // Two keyframes at one time: a jump; the later level counts at that tick.
      {"leds 1\n0 0\n0.25 0\n0.25 200\n0.5 200\n", 0, {{{0, 0}, {512, 200}}, 1024, 1, 200}},
      {"leds 1\n0 5\n0 9\n0.25 9\n", 0, {{{0, 9}}, 512, 1, 9}},
      // One keyframe: the level for ever.
      {"leds 1\n0 77\n", 0, {{}, 0, 1, 77}},
      // Case does not matter; comments, commas and tabs separate.
      {"LEDS 1, AUX ; the pair\nRepeat Forever\n0\t0\n0.001953125 4 ; top\n", kAux,
       {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 4, 0, 4}},
      // 0 to 2 over 5 ticks: 0.4, 0.8, 1.2, 1.6 at ticks 1 to 4 show 0, 1, 1, 2.
      {"leds 9\n0 0\n0.00244140625 2\n", 8, {{{0, 0}, {2, 1}, {4, 2}}, 5, 1, 2}},
      {"leds 3\nrepeat 3\n0 10\n0.25 10\n0.25 0\n0.5 0\n", 2, {{{0, 10}, {512, 0}}, 1024, 3, 0}},
  };
  for (const GoodRow& r : kRows) {
    SCOPED_TRACE(r.text);
    const auto read = readKeyframes(r.text);
    ASSERT_TRUE(std::holds_alternative<Light>(read)) << faultsOf(r.text);
    const Light& light = std::get<Light>(read);
    ASSERT_TRUE(light.tracks[r.output].has_value());
    const Track& t = *light.tracks[r.output];
    EXPECT_EQ(t.period, r.track.period);
    EXPECT_EQ(t.plays, r.track.plays);
    EXPECT_EQ(t.end, r.track.end);
    EXPECT_EQ(t.play, r.track.play);
  }
}

TEST(Keyframes, BlocksNameTheirOutputsAlone) {
  const auto read = readKeyframes("leds 2 4\n0 10\nleds aux\n0 20\n");
  ASSERT_TRUE(std::holds_alternative<Light>(read));
  const Light& light = std::get<Light>(read);
  for (std::size_t o = 0; o < kOutputs; ++o) {
    SCOPED_TRACE(o);
    const bool named = o == 1 || o == 3 || o == kAux;
    EXPECT_EQ(light.tracks[o].has_value(), named);
  }
  EXPECT_EQ(light.tracks[1]->end, 10);
  EXPECT_EQ(light.tracks[kAux]->end, 20);
  EXPECT_EQ(light.lines[3], 1);
  EXPECT_EQ(light.lines[kAux], 3);
}

// A line steeper than a ramp (more levels than ticks) is noted with its outputs and line.
TEST(Keyframes, SteepStretches) {
  const auto read = readKeyframes("leds 1 2\n0 0\n0.01 255\n0.2 255\n1 0\n");
  ASSERT_TRUE(std::holds_alternative<Light>(read));
  const std::vector<Steep>& steep = std::get<Light>(read).steep;
  ASSERT_EQ(steep.size(), 1u);  // 255 levels in 1638 ticks is not steep
  EXPECT_EQ(steep[0].outputs, 0b11);
  EXPECT_EQ(steep[0].from, 0);
  EXPECT_EQ(steep[0].to, 20);  // 0.01 s is 20.48 ticks
  EXPECT_EQ(steep[0].levels, 255);
  EXPECT_EQ(steep[0].line, 3);
}

}  // namespace
}  // namespace nimtor::compose
