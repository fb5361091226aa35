// The compose document and the README show runs of nimtor-compose and a picture of a
// composed program; this test runs the real programs the same way and compares. In
// compose.md a block "text nimtor-compose ARGS" shows what that command prints (standard
// output, then standard error), run from the top folder; a block "text NAME" is a file the
// commands may name, and one under examples/ must be that bundled file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/doc_blocks.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

bool isRun(const Block& b) {
  return b.info.rfind("nimtor-compose ", 0) == 0;
}

void prepare(const TempDir& dir, const std::vector<Block>& blocks) {
  fs::create_directory(dir / "examples");
  fs::create_directory(dir / "docs");
  for (const auto& entry : fs::directory_iterator(fs::path(NIMTOR_SOURCE_DIR) / "examples"))
    fs::copy_file(entry.path(), dir.path() / "examples" / entry.path().filename());
  for (const Block& b : blocks)
    if (!isRun(b) && b.info.rfind("examples/", 0) != 0) writeBytes(dir / b.info, b.text);
}

TEST(ComposeDocument, RunsShownAreTheRealOutput) {
  const std::vector<Block> blocks = textBlocks("docs/compose.md");
  TempDir dir;
  prepare(dir, blocks);
  int runs = 0;
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.info);
    if (!isRun(b)) {
      if (b.info.rfind("examples/", 0) == 0) {
        EXPECT_EQ(b.text, readBytes(fs::path(NIMTOR_SOURCE_DIR) / b.info)) << "not the bundled file";
      }
      continue;
    }
    ++runs;
    std::vector<std::string> args = words(b.info);
    args.erase(args.begin());
    const ProcessResult r = runIn(dir.path(), NIMTOR_COMPOSE_BINARY, args);
    EXPECT_NE(r.status, 2);
    EXPECT_EQ(r.out + r.err, b.text);
  }
  EXPECT_GE(runs, 3) << "compose.md shows no runs";
}

TEST(ComposeDocument, PictureIsTheComposedProgram) {
  TempDir dir;
  prepare(dir, {});
  ASSERT_EQ(runIn(dir.path(), NIMTOR_COMPOSE_BINARY, {"-q", "examples/heartbeat.light"}).status, 0);
  const ProcessResult r =
      runIn(dir.path(), NIMTOR_SIM_BINARY, {"--svg", "docs/heartbeat.svg", "examples/heartbeat.src"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readBytes(dir / "docs/heartbeat.svg"), readBytes(fs::path(NIMTOR_SOURCE_DIR) / "docs/heartbeat.svg"))
      << "docs/heartbeat.svg is not what nimtor-sim draws of the composed heartbeat now";
}

// The README's "Using it" shows a run after "$ build/release/nimtor-compose ARGS".
TEST(ComposeDocument, ReadmeRunIsTheRealOutput) {
  std::ifstream in(fs::path(NIMTOR_SOURCE_DIR) / "README.md");
  const std::string prompt = "$ build/release/nimtor-compose ";
  std::string line, shown, command;
  bool reading = false;
  while (std::getline(in, line)) {
    if (reading) {
      if (line.rfind("```", 0) == 0) break;
      shown += line + "\n";
    } else if (line.rfind(prompt, 0) == 0) {
      command = line.substr(prompt.size());
      reading = true;
    }
  }
  ASSERT_FALSE(command.empty()) << "README.md shows no nimtor-compose run";
  TempDir dir;
  prepare(dir, {});
  const ProcessResult r = runIn(dir.path(), NIMTOR_COMPOSE_BINARY, words(command));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, shown);
}

}  // namespace
}  // namespace nimtor::test
