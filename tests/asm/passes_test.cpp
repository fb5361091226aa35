// Names given again: the table knows a repeat only once it has every name, so the
// warnings must still fall on the lines that repeat a label, and a segment named again
// must count once, where it was named first.
#include "asm/passes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimtor {
namespace {

struct Warnings : LineSink {
  std::vector<std::string> seen;  // "line: message"
  void diagnostic(const Diagnostic& d) override {
    seen.push_back(std::to_string(d.lineNumber) + ": " + std::string(d.message));
  }
};

TEST(Passes, NamesGivenAgain) {
  struct Row {
    std::string source;
    std::vector<std::string> warnings;
  };
  const Row kRows[] = {
      // The repeats sort by name in another order than by line.
      {"b: rst\na: rst\nB: rst\nA: int\nc: rst\na: rst\n",
       {"3: label \"B\" is defined again: the first definition, at 00, counts",
        "4: label \"A\" is defined again: the first definition, at 01, counts",
        "6: label \"a\" is defined again: the first definition, at 01, counts"}},
      {".segment a\nrst\n.segment b\nrst\n.segment A\nrst\n", {}},
      {".segment a\n.segment b\n.segment c\n.segment B\nrst\n", {}},
      {".segment b\nrst\n.segment a\n.segment B\nrst\n",
       {"1: segment \"b\" is the 1st in the source but the 2nd by name, and engine k runs the "
        "k-th by name (\"a\", \"b\")"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.source);
    AssemblerContext ctx;
    Warnings sink;
    runPasses(ctx, r.source, sink);
    EXPECT_EQ(ctx.errorCount, 0);
    EXPECT_EQ(sink.seen, r.warnings);
  }
}

}  // namespace
}  // namespace nimtor
