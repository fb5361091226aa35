// The engine document shows runs of nimtor-sim and a picture it drew; this test runs the
// real program the same way and compares what it prints, and the picture, byte for byte.
// A block "text nimtor-sim ARGS" shows standard output of that command, run from the top
// folder of the project; a block "text NAME" is a source the commands may name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/doc_blocks.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// The project's examples in examples/ and the document's sources beside them.
void prepare(const TempDir& dir, const std::vector<Block>& blocks) {
  fs::create_directory(dir / "examples");
  fs::create_directory(dir / "docs");
  for (const auto& entry : fs::directory_iterator(fs::path(NIMTOR_SOURCE_DIR) / "examples"))
    fs::copy_file(entry.path(), dir.path() / "examples" / entry.path().filename());
  for (const Block& b : blocks)
    if (b.info.rfind("nimtor-sim ", 0) != 0) writeBytes(dir / b.info, b.text);
}

TEST(EngineDocument, RunsShownAreTheRealOutput) {
  const std::vector<Block> blocks = textBlocks("docs/engine.md");
  TempDir dir;
  prepare(dir, blocks);
  int runs = 0;
  for (const Block& b : blocks) {
    if (b.info.rfind("nimtor-sim ", 0) != 0) continue;
    SCOPED_TRACE(b.info);
    ++runs;
    std::vector<std::string> args = words(b.info);
    args.erase(args.begin());
    const ProcessResult r = runIn(dir.path(), NIMTOR_SIM_BINARY, args);
    EXPECT_NE(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, b.text);
  }
  EXPECT_GE(runs, 1) << "engine.md shows no run";
}

TEST(EngineDocument, PictureIsTheRealOutput) {
  TempDir dir;
  prepare(dir, {});
  const ProcessResult r =
      runIn(dir.path(), NIMTOR_SIM_BINARY, {"--svg", "docs/chaser.svg", "examples/chaser.src"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readBytes(dir / "docs/chaser.svg"),
            readBytes(fs::path(NIMTOR_SOURCE_DIR) / "docs/chaser.svg"))
      << "docs/chaser.svg is not what nimtor-sim draws now";
}

// A Python with pandas, or "" when there is none.
std::string pythonWithPandas() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    // Finding the module is much quicker than importing it.
    const std::string probe = "\"" + std::string(python) +
                              "\" -c 'import importlib.util as u, sys; "
                              "sys.exit(u.find_spec(\"pandas\") is None)' > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return "";
}

// The document's pandas recipe on an events file whose addresses a type guess gets wrong:
// 10h reads as ten, and a deadlock's empty address turns the column into decimals.
TEST(EngineDocument, PandasRecipeReadsTheAddressAsHex) {
  const std::string python = pythonWithPandas();
  if (python.empty()) GTEST_SKIP() << "no python3 with pandas";
  std::ifstream in(NIMTOR_SOURCE_DIR "/docs/engine.md");
  std::string recipe, line;
  for (bool inBlock = false; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = line == "```python";
    } else if (inBlock) {
      (recipe += line) += '\n';
    }
  }
  ASSERT_NE(recipe.find("read_csv(\"events.csv\""), std::string::npos) << recipe;
  TempDir dir;
  std::string source = ".segment a\n        wait 0.25\n";
  for (int i = 0; i < 15; ++i) source += "        set_pwm 0\n";
  source += "        end\n.segment b\n        trigger w3\n.segment c\n        trigger w2\n";
  writeBytes(dir / "prog.src", source);
  const ProcessResult run =
      runIn(dir.path(), NIMTOR_SIM_BINARY, {"--events", "events.csv", "prog.src"});
  ASSERT_EQ(readBytes(dir / "events.csv"),
            "tick,engine,event,address\n512,1,end,10\n512,0,deadlock,\n")
      << run.err;
  writeBytes(dir / "recipe.py",
             recipe + "print(events[\"address\"].tolist(), events[\"seconds\"].tolist())\n");
  const ProcessResult r = runIn(dir.path(), python, {"recipe.py"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[16, <NA>] [0.25, 0.25]\n");
}

}  // namespace
}  // namespace nimtor::test
