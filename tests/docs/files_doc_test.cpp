// The files reference shows a source and what nimtor makes of it; this test runs the real
// program on that source and compares every shown output byte for byte, so the examples
// stay the program's real output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/doc_blocks.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// The lines of the document's "text NAME" blocks, by NAME.
std::map<std::string, std::vector<std::string>> namedBlocks() {
  std::map<std::string, std::vector<std::string>> blocks;
  for (const Block& b : textBlocks("docs/files.md")) {
    std::vector<std::string>& lines = blocks[b.info];
    std::istringstream text(b.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  }
  return blocks;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& l : lines) (text += l) += end;
  return text;
}

TEST(FilesDocument, ExamplesAreTheRealOutput) {
  auto blocks = namedBlocks();
  for (const char* name :
       {"demo.src", "demo.lst", "demo.hex", "demo.bin", "console", "warnings"}) {
    ASSERT_FALSE(blocks[name].empty()) << "files.md has no block text " << name;
  }
  TempDir dir;
  writeBytes(dir / "demo.src", joined(blocks["demo.src"], "\n"));
  const ProcessResult run = runNimtor(dir.path(), {"demo.src"});
  EXPECT_EQ(run.out, joined(blocks["console"], "\n"));
  EXPECT_EQ(run.err, joined(blocks["warnings"], "\n"));
  EXPECT_EQ(run.status, 1) << "the text says demo.src exits with 1";
  EXPECT_EQ(readBytes(dir / "demo.lst"), joined(blocks["demo.lst"], "\r\n"));
  EXPECT_EQ(readBytes(dir / "demo.hex"), joined(blocks["demo.hex"], "\r\n"));
  // The binary file is shown up to its last non-zero word; the text counts the rest.
  const std::string bin = readBytes(dir / "demo.bin");
  const std::string shown = joined(blocks["demo.bin"], "\n");
  EXPECT_EQ(bin.substr(0, shown.size()), shown);
  std::string rest;
  for (int i = 0; i < 89; ++i) rest += "0000000000000000\n";
  EXPECT_EQ(bin.substr(std::min(shown.size(), bin.size())), rest)
      << "the text says 89 more lines of sixteen 0 follow";
}

// The first fenced block of the document with the info string `info`.
std::string block(std::string_view info) {
  std::ifstream in(NIMTOR_SOURCE_DIR "/docs/files.md");
  std::string text, line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inBlock) return text;
      inBlock = line.substr(3) == info;
    } else if (inBlock) {
      (text += line) += '\n';
    }
  }
  return "";
}

// The make rule as a user copies it: a good source gives all four files; a bad one stops
// make, leaves its listing and nothing a firmware could take for the program, and the next
// make, once the source is mended, assembles again.
TEST(FilesDocument, MakeRuleKeepsTheListingOfAFailedRun) {
  if (std::system("command -v make > /dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
  const std::string makefile = block("make");
  ASSERT_NE(makefile.find("nimtor"), std::string::npos) << "files.md shows no make rule";
  TempDir dir;
  writeBytes(dir / "Makefile", makefile);
  writeBytes(dir / "good.src", ".segment main\n        set_pwm 255\n        end\n");
  writeBytes(dir / "bad.src", ".segment main\n        set_pwm 300\n        end\n");
  const std::string path =
      "PATH=" + shellQuote(fs::path(NIMTOR_BINARY).parent_path().string()) + ":\"$PATH\"";
  const auto make = [&](const std::string& target) {
    return runIn(dir.path(), "make", {"--no-print-directory", target}, path);
  };

  const ProcessResult good = make("good.h");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  for (const char* file : {"good.hex", "good.lst", "good.bin", "good.h"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  EXPECT_EQ(make("good.hex").out, "make: 'good.hex' is up to date.\n");

  const ProcessResult bad = make("bad.hex");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("bad.src:2:17: error: wrong argument", 0), 0u) << bad.err;
  EXPECT_NE(readBytes(dir / "bad.lst").find("^^^wrong argument"), std::string::npos);
  for (const char* file : {"bad.hex", "bad.bin", "bad.h"})
    EXPECT_FALSE(fs::exists(dir / file)) << file;
  EXPECT_EQ(make("bad.h").status, 2) << "a failed source's header looks up to date";

  writeBytes(dir / "bad.src", ".segment main\n        set_pwm 200\n        end\n");
  const ProcessResult mended = make("bad.hex");
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_TRUE(fs::exists(dir / "bad.h"));
}

}  // namespace
}  // namespace nimtor::test
