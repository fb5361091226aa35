// Line processing: labels, comments, mnemonic lookup and the row each line leaves in the
// listing and on the console.
#include "asm/line.hpp"
#include "asm/mnemonics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

// The listing without its trailer.
std::string rows(const Assembly& a) {
  // The cut falls on the blank line before the trailer's ==== rule, so the last row keeps its own
  // CR LF. When there is no such rule, find gives npos and the whole listing comes back.
  return a.list.substr(0, a.list.find("\r\n===="));
}

struct Row {
  std::string_view name;
  std::string_view source;
  std::string_view rows;     // the listing's rows, CR LF ends
  std::string_view console;  // error lines only (the summary follows them)
};

// A label alone shows the address it stands for but no word: after one rst, "loop:" stands at 01.
// A line in error shows neither address nor word, and the caret row follows it, in these rows at
// the same column whatever the length of the line.
const Row kRows[] = {
    {"empty line", "\n", "  1            \r\n", ""},
    {"delimiters only", " ,\t,\n", "  1             ,\t,\r\n", ""},
    {"comment", "; note\n", "  1            ; note\r\n", ""},
    {"indented comment", "  ;x y\n", "  1              ;x y\r\n", ""},
    {"label alone", "rst\nloop:\n", "  1 00 0000    rst\r\n  2 01         loop:\r\n", ""},
    {"label then comment", "loop: ;here\n", "  1 00         loop: ;here\r\n", ""},
    {"label swallows text after its colon", "loop:rst\n", "  1 00         loop:rst\r\n", ""},
    {"label with statement", "loop: int\n", "  1 00 C400    loop: int\r\n", ""},
    {"unknown mnemonic", "foo\n", "  1 foo\r\nerror                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\n"},
    {"mnemonics are lower case", "RST\n",
     "  1 RST\r\nerror                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\n"},
    {"semicolon inside a token", "rst;x\n",
     "  1 rst;x\r\nerror                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\n"},
    {"comment token after a mnemonic", "rst ;x\n", "  1 00 0000    rst ;x\r\n", ""},
    {"leading commas", ",,rst\n", "  1 00 0000    ,,rst\r\n", ""},
    {"second label is a mnemonic", "a: b: rst\n",
     "  1 a: b: rst\r\nerror                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\n"},
    {"a mnemonic needs a whole token", "rstx\nrs\n",
     "  1 rstx\r\nerror                          ^^^wrong syntax\r\n  2 rs\r\n"
     "error                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\nline 2 error: wrong syntax\n"},
    {"unread operands are ignored", "rst 5, x\nint x\n",
     "  1 00 0000    rst 5, x\r\n  2 01 C400    int x\r\n", ""},
    {"echo keeps the line as written", "  mux_clr\t; a,b\n", "  1 00 9D00      mux_clr\t; a,b\r\n",
     ""},
    {"CR LF source", "int\r\nrst\r\n", "  1 00 C400    int\r\n  2 01 0000    rst\r\n", ""},
    {"CR inside a line stays in the echo", "rst\rx\n",
     "  1 rst\rx\r\nerror                          ^^^wrong syntax\r\n",
     "line 1 error: wrong syntax\n"},
};

TEST(AssembleLine, RowsAndReports) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    const Assembly a = assembleText(r.source);
    EXPECT_EQ(rows(a), r.rows);
    // The console is cut where the summary begins, so an empty column demands that nothing at all
    // was printed before it.
    EXPECT_EQ(a.console.substr(0, a.console.find("Free memory")), r.console);
  }
}

TEST(AssembleLine, ErrorCountCountsLinesNotFaults) {
  // A faulty line counts once, "bar baz" too with its two unknown words. It also takes no program
  // word: of the 96 words only the rst uses one, which leaves 95 free.
  const Assembly a = assembleText("foo\nrst\nbar baz\nRST\n");
  EXPECT_EQ(a.errorCount, 3);
  EXPECT_EQ(a.console,
            "line 1 error: wrong syntax\nline 3 error: wrong syntax\nline 4 error: wrong syntax\n"
            "Free memory: 95\nErrors: 3\n");
}

TEST(AssembleLine, FirstEqualEntryOfTheTableIsTaken) {
  // Every entry must be reachable: a later entry shadowed by an earlier equal text would
  // never assemble.
  for (const Mnemonic& m : kMnemonics) EXPECT_EQ(findMnemonic(m.text), &m) << m.text;
  // The lookup wants the exact text: another case, the empty text and a beginning shared by longer
  // mnemonics must all give null.
  EXPECT_EQ(findMnemonic("Rst"), nullptr);
  EXPECT_EQ(findMnemonic(""), nullptr);
  EXPECT_EQ(findMnemonic("mux_"), nullptr);
}

TEST(AssembleLine, NoNearMissIsAMnemonic) {
  // One byte changed anywhere, one dropped at either end or one added: no such text is a
  // statement, whatever its length.
  for (const Mnemonic& m : kMnemonics) {
    const std::string text(m.text);
    // The added NUL gives a text that differs from the mnemonic in length alone, which a
    // comparison of zero-padded bytes would take for equal.
    std::vector<std::string> misses = {text.substr(1), text.substr(0, text.size() - 1), text + "x",
                                       "x" + text, text + '\0'};
    // Three bytes are tried at each place. Flipping bit 0x20 gives a letter its other case, so rst
    // yields Rst, rSt and rsT.
    for (std::size_t i = 0; i < text.size(); ++i)
      for (const char c : {'X', '\0', static_cast<char>(text[i] ^ 0x20)}) {
        std::string miss = text;
        miss[i] = c;
        misses.push_back(miss);
      }
    for (const std::string& miss : misses) {
      // A changed text can happen to be a mnemonic itself, or stay the same one if the byte put in
      // equals the old. Finding it is then correct, so it is passed over.
      const bool isAnother = std::ranges::any_of(
          kMnemonics, [&](const Mnemonic& other) { return other.text == miss; });
      if (!isAnother) {
        EXPECT_EQ(findMnemonic(miss), nullptr) << text << " -> " << miss;
      }
    }
  }
}

TEST(AssembleLine, SizingPassWritesNothingAndCountsEveryStatement) {
  AssemblerContext ctx;
  ctx.pass = Pass::Sizing;
  for (std::string_view line : {"foo", "set_pwm", "ld ra, x", "dw", "loop: jne", "; c", "ds 3"}) {
    assembleLine(ctx, line);
    EXPECT_EQ(ctx.cell, "") << line;
  }
  // The unknown foo, an error in a full assembly, is not counted while sizing.
  EXPECT_EQ(ctx.errorCount, 0);
  // The lines share one context, so the counter adds up: set_pwm, ld, dw and jne bring it to 4
  // even without usable operands, and ds 3 to 7. foo and the comment add nothing.
  EXPECT_EQ(ctx.locationCounter, 7);  // four one-word statements and ds 3
  for (std::uint16_t word : ctx.image) EXPECT_EQ(word, 0);
}

}  // namespace
}  // namespace nimtor
