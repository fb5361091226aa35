// The trace, the value change dump, the terminal view and the picture of small runs,
// each expected text worked out by hand from the run tick by tick.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/program.hpp"
#include "sim/recording.hpp"
#include "sim/svg_writer.hpp"
#include "sim/terminal_view.hpp"
#include "sim/trace_writer.hpp"
#include "sim/vcd_writer.hpp"

namespace nimtor::sim {
namespace {

// Only the run length and the starting value of rd are set; the other options keep their defaults.
// With seconds(1, 3), rd starts at 3, which the dump test below sees as "b11 L".
Options seconds(double s, std::uint8_t rd = 0) {
  Options o;
  o.seconds = s;
  o.rd = rd;
  return o;
}

// Segment b takes 00 and 01, so segment a starts at 02, and the target 1 held in A081 is shown as
// L03. The branch goes back once, so add runs twice and ra reaches 2. As ra then differs from rb,
// jne skips 06 and "set_pwm 9" leaves no row.
TEST(TraceWriter, EveryStatementWithItsEngineState) {
  // Engine 1 runs segment a from 02, so its branch label counts from 02.
  const test::Program program = test::assembleProgram(R"(
.segment b
        wait    0.0005
        end
.segment a
        mux_sel 1
loop:   add     ra, 1
        branch  1, loop
        jne     ra, rb, done
        set_pwm 9
done:   set_pwm ra
        end
)");
  std::ostringstream out;
  TraceWriter trace(out);
  simulate(program.words, program.starts, seconds(1), trace);
  // The state columns hold the values after the statement: the first add already shows ra 1.
  // Within tick 0 all of engine 1's rows come before engine 2's. The wait prints as 0.00048828125
  // because 0.0005 s is 1.024 ticks, kept as one tick of 1/2048 s.
  EXPECT_EQ(out.str(),
            "      tick eng addr word  statement                pwm  ra  rb  rc  rd\n"
            "         0   1   02 9D01  mux_sel 1                  0   0   0   0   0\n"
            "         0   1   03 9101  add ra, 1                  0   1   0   0   0\n"
            "         0   1   04 A081  branch 1, L03              0   1   0   0   0\n"
            "         0   1   03 9101  add ra, 1                  0   2   0   0   0\n"
            "         0   1   04 A081  branch 1, L03              0   2   0   0   0\n"
            "         0   1   05 8811  jne ra, rb, L07            0   2   0   0   0\n"
            "         0   1   07 8460  set_pwm ra                 2   2   0   0   0\n"
            "         0   1   08 C000  end                        2   2   0   0   0\n"
            "         0   2   00 0200  wait 0.00048828125         0   0   0   0   0\n"
            "         1   2   01 C000  end                        0   0   0   0   0\n");
}

// The words are given with dw so that their targets can lie far beyond the two words of the
// program. The segment starts at 00, so the labels equal the encoded addresses, and no row follows
// the branch to 7F.
TEST(TraceWriter, LabelsPastTheMemoryNameTheAddressGoneTo) {
  const test::Program program = test::assembleProgram(R"(
.segment a
        dw      09C61h          ; mux_map_start 61
        dw      0A07Fh          ; branch 0 to 7F
)");
  std::ostringstream out;
  TraceWriter trace(out);
  simulate(program.words, program.starts, seconds(1), trace);
  EXPECT_EQ(out.str(),
            "      tick eng addr word  statement                pwm  ra  rb  rc  rd\n"
            "         0   1   00 9C61  mux_map_start L61          0   0   0   0   0\n"
            "         0   1   01 A07F  branch 0, L7F              0   0   0   0   0\n");
}

// This fits a program with one engine only: rc and rd are declared once in the outer scope, while
// pc, pwm, ra and rb belong to the engine's own. A tick is a whole number of picoseconds, so time
// stamps need no rounding. The tests below look signals up by these letters, so a new variable in
// the middle shifts them.
constexpr std::string_view kVcdHeader =
    "$date\n  Tue Dec 15 2026\n$end\n"
    "$version\n  nimtor-sim test\n$end\n"
    "$comment\n  One tick of the LED engines (1/2048 s) is 488281250 ps.\n$end\n"
    "$timescale 1ps $end\n"
    "$scope module kx9016 $end\n"
    "$var wire 8 A led1 $end\n"
    "$var wire 8 B led2 $end\n"
    "$var wire 8 C led3 $end\n"
    "$var wire 8 D led4 $end\n"
    "$var wire 8 E led5 $end\n"
    "$var wire 8 F led6 $end\n"
    "$var wire 8 G led7 $end\n"
    "$var wire 8 H led8 $end\n"
    "$var wire 8 I led9 $end\n"
    "$var wire 8 J aux $end\n"
    "$var reg 8 K rc $end\n"
    "$var reg 8 L rd $end\n"
    "$scope module engine1 $end\n"
    "$var reg 8 M pc $end\n"
    "$var reg 8 N pwm $end\n"
    "$var reg 8 O ra $end\n"
    "$var reg 8 P rb $end\n"
    "$upscope $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

// The date and version are fixed texts, the same as in kVcdHeader, so that a whole dump can be
// compared byte for byte.
std::string vcdOf(std::string_view source, const Options& options) {
  const test::Program program = test::assembleProgram(source);
  std::ostringstream out;
  VcdWriter vcd(out, program.starts.size(), "Tue Dec 15 2026", "nimtor-sim test");
  simulate(program.words, program.starts, options, vcd);
  return out.str();
}

// The second time stamp lists only what changed: ra, rc, rd and the other LEDs are absent. LED 2
// (B) falls to 0 together with the engine's PWM (N), since mux_sel 2 ties the two.
TEST(VcdWriter, HeaderInitialValuesAndChanges) {
  // Tick 0: LED 2 at 5, the engine timed in the wait at 02. Tick 1: rb 7, PWM 0, stopped
  // by the end at 05, which is also the last tick.
  EXPECT_EQ(vcdOf(R"(
.segment a
        mux_sel 2
        set_pwm 5
        wait    0.0005
        ld      rb, 7
        set_pwm 0
        end
)",
                  seconds(1, 3)),
            std::string(kVcdHeader) +
                "#0\n$dumpvars\n"
                "b0 A\nb101 B\nb0 C\nb0 D\nb0 E\nb0 F\nb0 G\nb0 H\nb0 I\nb0 J\n"
                "b0 K\nb11 L\n"
                "b10 M\nb101 N\nb0 O\nb0 P\n"
                "$end\n"
                "#488281250\nb0 B\nb101 M\nb0 N\nb111 P\n");
}

// The wait of 0.015625 s is 32 ticks, far longer than the run, so the engine cannot add a change
// before time runs out.
TEST(VcdWriter, TheRunsLastTickClosesTheDump) {
  // Nothing changes after tick 0; time runs out at tick 2 (0.001 s is 2.048 ticks).
  const std::string vcd = vcdOf(R"(
.segment a
        mux_sel 1
        set_pwm 1
        wait    0.015625
        end
)",
                                seconds(0.001));
  // The last "$end" closes the initial values, and 5 is the length of "$end" with its line end.
  // What is left must be the closing time stamp alone: 2 ticks of 488281250 ps.
  EXPECT_EQ(vcd.substr(vcd.rfind("$end\n") + 5), "#976562500\n");
}

TEST(VcdWriter, AProgramCounterOutsideItsWidthIsUnknown) {
  const ProgramWords words{};
  // An address of 300 needs nine bits, while pc is declared eight bits wide.
  const std::int64_t starts[] = {300};
  std::ostringstream out;
  VcdWriter vcd(out, 1, "d", "v");
  simulate(words, starts, seconds(1), vcd);
  // The line ends on both sides make this match a whole line, M being the pc of the only engine.
  EXPECT_NE(out.str().find("\nbx M\n"), std::string::npos) << out.str();
}

// The recording takes the place of a writer in simulate; the view and picture tests then draw from
// it once the run is over.
Recording recordingOf(std::string_view source, const Options& options) {
  const test::Program program = test::assembleProgram(source);
  Recording recording;
  simulate(program.words, program.starts, options, recording);
  return recording;
}

// 10 ticks: LED 1 at 255 for ticks 0 to 3, aux at 100 from tick 8; int and end at 10.
constexpr std::string_view kViewFixture = R"(
.segment a
        mux_sel 1
        set_pwm 255
        wait    0.002
        set_pwm 0
        wait    0.002
        mux_sel 16
        set_pwm 100
        wait    0.001
        int
        end
)";

// The waits come to 4, 4 and 2 ticks, so the run is 10 ticks or 0.0049 s and each tick fills two
// columns. LED 1 is lit for 8 columns and aux for the last 4, where 100 shows as "=", the fifth of
// the ten characters. Outputs that never light get no lane.
TEST(TerminalView, LanesAxisEventsAndEndings) {
  const Recording recording = recordingOf(kViewFixture, seconds(1));
  ViewOptions options;
  options.title = "fixture.src";
  options.columns = 20;  // half a tick each
  std::ostringstream out;
  writeTerminalView(out, recording, options);
  EXPECT_EQ(out.str(),
            "fixture.src\n"
            "Brightness from 0 to 0.0049 s (a column is 0.0002 s; \" .:-=+*#%@\" is 0 to 255)\n"
            "\n"
            "LED 1 |@@@@@@@@            |\n"
            "aux   |                ====|\n"
            "      +--------+-------+---+\n"
            "      0        0.002   0.004 s\n"
            "\n"
            "Events\n"
            "      0.0049 s  engine 1  interrupt       at 08\n"
            "      0.0049 s  engine 1  end             at 09\n"
            "\n"
            "Engines\n"
            "  engine 1: stopped by end at 09, 0.0049 s\n"
            "Run: every engine stopped at 0.0049 s\n");
}

TEST(TerminalView, BlockCharactersAndEventLimit) {
  const Recording recording = recordingOf(kViewFixture, seconds(1));
  ViewOptions options;
  options.columns = 20;
  options.unicode = true;
  // The run has two events, int and end, so one is listed and the other is only counted in "and 1
  // more".
  options.maxEvents = 1;
  std::ostringstream out;
  writeTerminalView(out, recording, options);
  const std::string text = out.str();
  EXPECT_NE(text.find("LED 1 |████████            |\n"), std::string::npos) << text;
  EXPECT_NE(text.find("aux   |                ▄▄▄▄|\n"), std::string::npos) << text;
  EXPECT_NE(text.find("engine 1  interrupt       at 08\n  and 1 more\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("fixture"), std::string::npos);  // no title line
}

TEST(TerminalView, ShortLightStillShows) {
  // One tick at 255 in a run of 2048 ticks: a column of 28 ticks has a mean of 9.
  Options options = seconds(1);
  options.triggerAt = {2};  // due after the run: no deadlock
  const Recording recording = recordingOf(R"(
.segment a
        mux_sel 3
        set_pwm 255
        wait    0.0005
        set_pwm 0
        trigger we
)",
                                          options);
  std::ostringstream out;
  writeTerminalView(out, recording, ViewOptions{});
  // The default view is 72 columns wide. A mean of 9 out of 255 is about 0.3 of a step on the
  // ten-character scale and would round to a blank, yet any light must leave a mark.
  EXPECT_NE(out.str().find("LED 3 |." + std::string(71, ' ') + "|\n"), std::string::npos)
      << out.str();
}

// Tags open and close in order; self-closing tags stand alone.
bool wellFormed(std::string_view xml) {
  // Names of the elements still open, innermost last.
  std::vector<std::string> open;
  std::size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = xml.substr(at + 1, end - at - 1);
    // The search goes on behind this tag, so text between tags is not examined. A ">" inside an
    // attribute value would end the tag too early.
    at = end + 1;
    if (tag.front() == '?') continue;
    if (tag.front() == '/') {
      // A closing tag must name the innermost open element, so "<a><b></a>" fails here.
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      // The name ends at the first space; without one, find gives npos and substr takes the whole
      // tag.
      open.emplace_back(tag.substr(0, tag.find(' ')));
    }
    // A "<" inside a tag means the one before it was never closed. An "&" is refused even as part
    // of an entity, so this check suits only documents whose attributes hold none.
    if (tag.find('&') != std::string_view::npos || tag.find('<') != std::string_view::npos)
      return false;
  }
  // An element left open fails; a text without tags passes.
  return open.empty();
}

// The search moves on by one character, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(SvgWriter, WellFormedWithALanePerLitOutputAndTheEvents) {
  const Recording recording = recordingOf(kViewFixture, seconds(1));
  SvgOptions options;
  options.title = "a<b & c";
  std::ostringstream out;
  writeSvg(out, recording, options);
  const std::string svg = out.str();
  EXPECT_TRUE(wellFormed(svg)) << svg;
  // Equal positions mean that the first svg tag is the one that starts with this namespace and
  // width, in this order.
  EXPECT_EQ(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\""), svg.find("<svg"));
  EXPECT_EQ(count(svg, ">a&lt;b &amp; c</"), 2u);  // the title element and the heading
  EXPECT_EQ(count(svg, ">LED 1</text>"), 1u);
  EXPECT_EQ(count(svg, ">aux</text>"), 1u);
  EXPECT_EQ(count(svg, ">LED 2</text>"), 0u);
  EXPECT_EQ(count(svg, "stroke-width=\"1.5\""), 2u);  // a step line per lane
  EXPECT_EQ(count(svg, ">E1 int end</text>"), 1u);    // both events on one marker
  EXPECT_EQ(count(svg, ">Run: every engine stopped at 0.0049 s</text>"), 1u);
}

// A file name is bytes: none that XML forbids may reach the document.
TEST(SvgWriter, TitleFromAnyFileName) {
  const Recording recording = recordingOf(kViewFixture, seconds(1));
  struct Row {
    std::string_view title;
    std::string_view shown;
  };
  // In turn: valid UTF-8 passes unchanged, a lone E9 byte becomes U+FFFD, and so do a line end and
  // a control byte, while markup is escaped. A hex escape runs on over hex digits, so the
  // character after one must not be such a digit.
  const Row kRows[] = {
      {"caf\xC3\xA9.src", "caf\xC3\xA9.src"},
      {"caf\xE9.src", "caf\uFFFD.src"},
      {"a\nb\x01<c>.src", "a\uFFFDb\uFFFD&lt;c&gt;.src"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.title);
    SvgOptions options;
    options.title = r.title;
    std::ostringstream out;
    writeSvg(out, recording, options);
    // The title must appear whole in both places, the title element and the heading.
    EXPECT_EQ(count(out.str(), ">" + std::string(r.shown) + "</"), 2u);
  }
}

TEST(SvgWriter, AFastAnimationKeepsItsSize) {
  // A minute of a blink that turns every tick: 122,880 changes on LED 1.
  const Recording recording = recordingOf(R"(
.segment a
        mux_sel 1
loop:   set_pwm 255
        wait    0.0005
        set_pwm 0
        wait    0.0005
        branch  0, loop
)",
                                          seconds(60));
  // LED 1 is the first lane. Without this many changes recorded, the size limit below would prove
  // nothing.
  ASSERT_GT(recording.lanes[0].size(), 100000u);
  std::ostringstream out;
  writeSvg(out, recording, SvgOptions{});
  const std::string svg = out.str();
  EXPECT_TRUE(wellFormed(svg));
  // This is less than one byte for each of the 122,880 changes, so a writer that draws them one by
  // one cannot pass.
  EXPECT_LT(svg.size(), 100000u);
  EXPECT_EQ(count(svg, ">LED 1</text>"), 1u);
}

}  // namespace
}  // namespace nimtor::sim
