// The files reference shows a source and what nimtor makes of it; this test runs the real
// program on that source and compares every shown output byte for byte, so the examples
// stay the program's real output.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

// The fenced blocks of the document whose info string is "text NAME", by NAME.
std::map<std::string, std::vector<std::string>> namedBlocks() {
  std::ifstream in(NIMTOR_SOURCE_DIR "/docs/files.md");
  EXPECT_TRUE(in.is_open());
  std::map<std::string, std::vector<std::string>> blocks;
  std::vector<std::string>* open = nullptr;
  bool inBlock = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
      open = nullptr;
      if (inBlock && line.rfind("```text ", 0) == 0) open = &blocks[line.substr(8)];
    } else if (open != nullptr) {
      open->push_back(line);
    }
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

}  // namespace
}  // namespace nimtor::test
