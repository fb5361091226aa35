// `:compiler nimtor` in a real Vim: `:make` on a file whose name needs quoting in the shell
// fills the quickfix list with what nimtor reported, each entry on its line and column.
// Skipped where no Vim is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

// Sorting lets two lists be compared whatever order their lines came in; duplicates stay, so a
// repeated entry still counts. A final newline adds no empty line.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// "file|line|column|type|text" of each GNU-style message line: the entries the quickfix
// list should hold.
std::vector<std::string> reported(const std::string& err) {
  std::string entries;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    for (const char* severity : {": error: ", ": warning: "}) {
      const std::size_t at = line.find(severity);
      if (at == std::string::npos) continue;
      // The search runs backwards from the severity, so a colon in the file name stays part of it:
      // "my show.src:3:17: error: x" gives "my show.src|3|17|e|x". The type letter is severity[2],
      // the first one after ": ".
      const std::size_t column = line.rfind(':', at - 1);
      const std::size_t row = line.rfind(':', column - 1);
      entries += line.substr(0, row) + "|" + line.substr(row + 1, column - row - 1) + "|" +
                 line.substr(column + 1, at - column - 1) + "|" + severity[2] + "|" +
                 line.substr(at + std::string_view(severity).size()) + "\n";
    }
  }
  return sortedLines(entries);
}

TEST(VimCompiler, MakeFillsTheQuickfixListForAnyFileName) {
  if (std::system("command -v vim > /dev/null 2>&1") != 0) GTEST_SKIP() << "no vim";
  const std::string source =
      "; a show\n.segment zeta\n        set_pwm 300\n.segment alpha\n        end\n";
  const std::string runtime = NIMTOR_SOURCE_DIR "/editors/vim";
  const std::string programs = fs::path(NIMTOR_BINARY).parent_path().string();
  for (const std::string name : {"my show.src", "it's (1); a&b.src"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    writeBytes(dir / name, source);
    const ProcessResult nimtor = runNimtor(dir.path(), {"-q", "--diagnostics=gnu", name});
    ASSERT_EQ(nimtor.status, 1);
    const std::vector<std::string> expected = reported(nimtor.err);
    ASSERT_EQ(expected.size(), 2u) << nimtor.err;
    EXPECT_EQ(expected[0].substr(0, name.size() + 8), name + "|2|10|w|");
    EXPECT_EQ(expected[1].substr(0, name.size() + 8), name + "|3|17|e|");
    // The runtimepath must be set before ":compiler nimtor" can find the plugin. The built
    // nimtor's folder leads PATH, so it wins over an installed one. The printf writes each entry
    // in the format of reported().
    const ProcessResult vim = runIn(
        dir.path(), "vim",
        {"-Nu", "NONE", "-i", "NONE", "-es", "-c", "set runtimepath^=" + runtime, "-c",
         "compiler nimtor", "-c", "silent make", "-c",
         "call writefile(map(getqflist(), {_, e -> printf('%s|%d|%d|%s|%s', bufname(e.bufnr), "
         "e.lnum, e.col, e.type, e.text)}), 'quickfix')",
         "-c", "qa!", "--", name},
        "< /dev/null PATH=" + shellQuote(programs) + ":\"$PATH\" timeout 60");
    EXPECT_EQ(vim.status, 0) << vim.err;
    EXPECT_EQ(sortedLines(readBytes(dir / "quickfix")), expected);
  }
}

}  // namespace
}  // namespace nimtor::test
