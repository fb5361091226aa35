// The checks of the program as a whole: which paths of an engine run off its segment,
// where the warning stands, and that every diagnostic comes with its line.
#include "asm/program_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "asm/passes.hpp"

namespace nimtor {
namespace {

// "LINE: TEXT" for each diagnostic, in the order the sink gets them.
class Collected : public LineSink {
 public:
  // Keeps the number of the latest line handed over, against which each diagnostic is then
  // checked.
  void line(const ListedLine& l) override { last_ = l.number; }
  void diagnostic(const Diagnostic& d) override {
    // A diagnostic may come before or after its own line, but not once a later line has been
    // handed over. As the check sits in the sink, it holds for every source these tests assemble.
    EXPECT_GE(d.lineNumber, last_) << "a diagnostic after a later line: " << d.message;
    found.push_back(std::to_string(d.lineNumber) + ": " + std::string(d.message));
  }
  std::vector<std::string> found;

 private:
  // Starts below the first line number, 1, so a diagnostic that comes before any line passes.
  std::int64_t last_ = 0;
};

// Each call has a fresh context and sink, so no label, segment or count carries over from one
// source to the next.
std::vector<std::string> diagnosticsOf(std::string_view source) {
  AssemblerContext ctx;
  Collected sink;
  runPasses(ctx, source, sink);
  return sink.found;
}

// The run-off warnings alone.
std::vector<std::string> runOffs(std::string_view source) {
  // Two wordings are picked out: a path that leaves its segment, and an engine whose start already
  // lies outside the words written. Other diagnostics, such as the one on segments out of name
  // order that the z, a, m source draws, would otherwise upset the exact comparison.
  std::vector<std::string> found;
  for (const std::string& d : diagnosticsOf(source))
    if (d.find("can run past") != std::string::npos ||
        d.find(" starts segment ") != std::string::npos)
      found.push_back(d);
  return found;
}

std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The source is an owned string because one row is put together at run time from 96 repeated
// lines.
struct RunRow {
  std::string_view name;
  std::string source;
  std::vector<std::string> warnings;
};

TEST(EngineRuns, PathsThatRunOffTheirSegment) {
  // The address that follows is in hexadecimal: 96 int statements fill 00 to 5F, so the path goes
  // on at 60. The text also serves rows without a segment "b", where the path leaves the program
  // instead.
  constexpr std::string_view kIntoB =
      "can run past the end of segment \"a\": after this statement it goes on at ";
  const RunRow kRows[] = {
      {"end stops", ".segment a\nset_pwm 1\nend\n", {}},
      {"rst stops", ".segment a\nset_pwm 1\nrst\n", {}},
      {"a word that is rst stops", ".segment a\nset_pwm 1\nwait 0\n", {}},
      {"branch 0 never falls through", ".segment a\ntop: set_pwm 1\nbranch 0, top\n", {}},
      {"branch n falls through after its loops",
       ".segment a\ntop: set_pwm 1\nbranch 3, top\n.segment b\nend\n",
       {"3: engine 1 " + std::string(kIntoB) +
        "02, the start of segment \"b\"; end the segment "
        "with end or rst, or branch back"}},
      {"branch x may fall through",
       ".segment a\ntop: set_pwm 1\nbranch rb, top\n.segment b\nend\n",
       {"3: engine 1 " + std::string(kIntoB) +
        "02, the start of segment \"b\"; end the segment "
        "with end or rst, or branch back"}},
      {"a jump has both paths, the taken one runs off",
       ".segment a\njne ra, rb, skip\nend\nskip: set_pwm 1\n",
       {"4: engine 1 " + std::string(kIntoB) +
        "03, past the end of the program, where no statement wrote a word and 0000 runs as "
        "rst; end the segment with end or rst, or branch back"}},
      // The taken path ends at once; only the one that goes on runs off.
      {"a jump's path that goes on",
       ".segment a\njne ra, rb, stop\nbranch 1, last\nrst\nstop: end\nlast: int\n",
       {"6: engine 1 " + std::string(kIntoB) +
        "05, past the end of the program, where no statement wrote a word and 0000 runs as "
        "rst; end the segment with end or rst, or branch back"}},
      {"a jump whose both paths end", ".segment a\njl ra, rb, skip\nend\nskip: end\n", {}},
      {"trigger waits, then goes on",
       ".segment a\ntrigger w2\n.segment b\nend\n",
       {"2: engine 1 " + std::string(kIntoB) +
        "01, the start of segment \"b\"; end the segment "
        "with end or rst, or branch back"}},
      {"reserved words run as rst", ".segment a\nend\n.segment b\nint\nds 3\n", {}},
      {"words no path reaches", ".segment a\ntop: set_pwm 1\nbranch 0, top\nint\n", {}},
      {"a data word runs as its statement", ".segment a\nset_pwm 1\ndw 0C000h\n", {}},
      {"a data word that goes on",
       ".segment a\nset_pwm 1\ndw 5\n",
       {"3: engine 1 " + std::string(kIntoB) +
        "02, past the end of the program, where no statement wrote a word and 0000 runs as "
        "rst; end the segment with end or rst, or branch back"}},
      {"a jump out of the segment is taken as meant",
       ".segment a\njne ra, rb, b\nend\nb:\n.segment b\nend\n",
       {}},
      {"a statement in error ends the path", ".segment a\nset_pwm 1\njne ra, rb, nowhere\n", {}},
      {"past program memory",
       ".segment a\n" + repeated("int\n", 96),
       {"97: engine 1 " + std::string(kIntoB) +
        "60, past program memory, where it stops with an error; end the segment with end or "
        "rst, or branch back"}},
      // Engine 1 runs "a", which starts in the middle of "z".
      {"each engine from its own start",
       ".segment z\nint\n.segment a\nint\n.segment m\nend\n",
       {"4: engine 1 " + std::string(kIntoB) +
            "02, the start of segment \"m\"; end the segment "
            "with end or rst, or branch back",
        "2: engine 3 can run past the end of segment \"z\": after this statement it goes on at "
        "01, the start of segment \"a\"; end the segment with end or rst, or branch back"}},
      {"a fourth segment runs on no engine",
       ".segment a\nend\n.segment b\nend\n.segment c\nend\n.segment d\nint\n",
       {}},
      {"two engines on one segment: one warning",
       ".segment a\n.segment b\nint\n",
       {"3: engine 1 " + std::string(kIntoB) +
        "01, past the end of the program, where no statement wrote a word and 0000 runs as "
        "rst; end the segment with end or rst, or branch back"}},
      {"a segment without statements at the end",
       ".segment a\nend\n.segment b\n",
       {"3: engine 2 starts segment \"b\" at 01, past the end of the program, where no "
        "statement wrote a word and 0000 runs as rst: the segment holds no statement"}},
      {"no segment, no engine", "int\n", {}},
      {"a segment past program memory",
       ".segment a\nds 98\n.segment b\nend\n",
       {"3: engine 2 starts segment \"b\" at 62, past program memory, where it stops with an "
        "error"}},
  };
  for (const RunRow& r : kRows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> found = runOffs(r.source);
    std::vector<std::string> expected = r.warnings;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

TEST(ProgramNotes, ComeWithTheirLineInSourceOrder) {
  const std::vector<std::string> found =
      diagnosticsOf(".segment b\nwait 0\n.segment a\nds 95\nint\nld rd, 1\n");
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].substr(0, 21), "1: segment \"b\" is the");
  EXPECT_EQ(found[1].substr(0, 9), "2: wait 0");
  EXPECT_EQ(found[2], "5: not enough memory");
  EXPECT_EQ(found[3].substr(0, 11), "6: ld rd, 1");
}

}  // namespace
}  // namespace nimtor
