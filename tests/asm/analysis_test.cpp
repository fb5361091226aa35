// The analysis of a source: what each token is, what each operand means, the time a wait
// or ramp really takes, where names are defined and used, and the mend of a fault. The
// expected values are worked out by hand from the language's rules.
#include "asm/analysis.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asm/report.hpp"

namespace nimtor {
namespace {

std::string_view textOf(std::string_view source, TextRange r) {
  return source.substr(r.begin, r.end - r.begin);
}

// The tokens of a line as "kind:text" words.
std::string tokensOf(std::string_view source, const AnalyzedLine& line) {
  static constexpr std::string_view kKinds[] = {"label", "keyword", "arg", "unread", "comment"};
  std::string out;
  for (const AnalyzedToken& t : line.tokens) {
    if (!out.empty()) out += ' ';
    (out += kKinds[static_cast<std::size_t>(t.kind)]) += ':';
    out += textOf(source, t.range);
  }
  return out;
}

TEST(Analysis, TokensOfEachKind) {
  struct Row {
    std::string_view line;
    std::string_view tokens;
  };
  const Row rows[] = {
      {"loop: ramp 0.5, 10 ; up", "label:loop: keyword:ramp arg:0.5 arg:10 comment:; up"},
      {"; alone", "comment:; alone"},
      {"top: ; note", "label:top: comment:; note"},
      {"top:; glued", "label:top:; keyword:glued"},  // the ; belongs to the label's token
      {"int foo ; bar", "keyword:int unread:foo comment:; bar"},
      {"mux_clr ; note", "keyword:mux_clr comment:; note"},
      {"RST now", "keyword:RST unread:now"},
      {"branch 3, ;x", "keyword:branch arg:3 arg:;x"},  // the label operand, not a comment
      {".segment main", "keyword:.segment arg:main"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.line));
    const std::string source = std::string(r.line) + "\n";
    const Analysis a = assemble(source);
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(tokensOf(source, a.lines[0]), r.tokens);
  }
}

TEST(Analysis, OperandsAndRealDurations) {
  struct Row {
    std::string_view line;
    OperandKind kind;  // of the first operand
    std::string_view read;
    std::int64_t value;
    std::int64_t ticks;  // of the wait or ramp; -1 for none
  };
  const Row rows[] = {
      // 0.5 s over 10 steps: 0.05 s a step, 3.2 coarse steps of 32 ticks, so 3: 96 ticks
      {"ramp 0.5, 10", OperandKind::Time, "0.5", 0, 960},
      // 0.1 s: 6.4 coarse steps, so 6 of 32 ticks
      {"wait 0.1s", OperandKind::Time, "0.1", 0, 192},
      // 1.5 s over 200 steps: 7.5 ms is 15.36 fine ticks, so 15
      {"ramp 1.5, -200", OperandKind::Time, "1.5", 0, 3000},
      {"set_pwm 0FFh", OperandKind::Number, "0FFh", 255, -1},
      {"set_pwm rb", OperandKind::Variable, "rb", 1, -1},
      {"ld ra, 0x80", OperandKind::Variable, "ra", 0, -1},
      {"ramp rc, 1, -rd", OperandKind::Variable, "rc", 2, -1},
      {"end i, r", OperandKind::Flags, "i", 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.line));
    const std::string source = std::string(r.line) + "\n";
    const Analysis a = assemble(source);
    ASSERT_EQ(a.lines.size(), 1u);
    const AnalyzedLine& line = a.lines[0];
    ASSERT_FALSE(line.operands.empty());
    const AnalyzedOperand& o = line.operands[0];
    EXPECT_EQ(o.kind, r.kind);
    EXPECT_EQ(textOf(source, o.range).substr(0, o.length), r.read);
    EXPECT_EQ(o.value, r.value);
    EXPECT_EQ(line.timing ? line.timing->ticks() : -1, r.ticks);
    EXPECT_EQ(line.address, 0);
    EXPECT_TRUE(line.stored);
  }
}

TEST(Analysis, LabelsAndSegmentsWithTheirUses) {
  const std::string source =
      ".segment main\n"
      "start:  mux_clr\n"
      "        branch 2, START\n"
      "        jne ra, rb, done\n"
      "        mux_map_addr row\n"
      "done:   end\n"
      "row:    dw 1\n"
      "start:  int\n";
  const Analysis a = assemble(source);
  const Symbol* start = a.label("start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->address, 0);
  EXPECT_EQ(start->line, 2);
  ASSERT_TRUE(start->definition);
  EXPECT_EQ(start->definition->begin, source.find("start:"));
  ASSERT_EQ(start->references.size(), 1u);
  EXPECT_EQ(textOf(source, start->references[0]), "START");  // names ignore case
  ASSERT_EQ(start->redefinitions.size(), 1u);
  EXPECT_EQ(start->redefinitions[0].begin, source.rfind("start:"));
  const Symbol* done = a.label("done");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->address, 4);
  EXPECT_EQ(done->references.size(), 1u);
  ASSERT_NE(a.label("row"), nullptr);
  EXPECT_EQ(a.label("row")->references.size(), 1u);
  const Symbol* main = a.segment("main");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->definition);
  EXPECT_EQ(textOf(source, *main->definition), "main");
  // The label defined again: its warning points back at the first definition.
  bool related = false;
  for (const AnalyzedDiagnostic& d : a.diagnostics)
    if (d.related && *d.related == *start->definition) related = true;
  EXPECT_TRUE(related);
}

TEST(Analysis, MendsOfFaults) {
  struct Row {
    std::string_view source;
    std::string_view replaced;
    std::string_view text;
  };
  const Row rows[] = {
      {"ld ra, 0x80\nend\n", "0x80", "80h"},
      {"ld ra, 0xFF\nend\n", "0xFF", "FFh"},
      {"RST\n", "RST", "rst"},
      {"loop: branch 0, looop\nend\n", "looop", "loop"},
      // 0.02 s is 40.96 ticks; a wait takes 32 or 64 there: 32 ticks is 0.015625 s
      {"wait 0.02\nend\n", "0.02", "0.015625"},
      // no step of a tick fits 0.0001 s: the shortest wait that is no rst
      {"wait 0.0001\nend\n", "0.0001", "0.00048828125"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.source));
    const Analysis a = assemble(r.source);
    bool found = false;
    for (const AnalyzedDiagnostic& d : a.diagnostics) {
      if (!d.fixRange) continue;
      found = true;
      EXPECT_EQ(textOf(r.source, *d.fixRange), r.replaced);
      EXPECT_EQ(d.fixText, r.text);
    }
    EXPECT_TRUE(found) << (a.diagnostics.empty() ? "no diagnostic" : a.diagnostics[0].message);
  }
}

// A run that streams its lines keeps only the program; the listing, which needs the tables,
// reads them at the end of the assembly.
TEST(Analysis, StreamingKeepsTheProgramAlone) {
  std::ostringstream list;
  ListingWriter listing(list);
  const Analysis a =
      assemble("a: int\nB: end\n", AssemblyOptions{true, false, false}, &listing);
  EXPECT_TRUE(a.lines.empty());
  EXPECT_TRUE(a.labels.empty());
  EXPECT_EQ(a.used, 2);
  EXPECT_EQ(a.program.words[1], 0xC000);
  EXPECT_NE(list.str().find("Labels:\r\na = 00\r\nB = 01\r\n"), std::string::npos) << list.str();
}

}  // namespace
}  // namespace nimtor
