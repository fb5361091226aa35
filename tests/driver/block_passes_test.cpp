// A source taken in blocks on several threads gives the same files, console lines and
// counters as the same source taken line by line.
#include "driver/block_passes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/assembly.hpp"

namespace nimtor {
namespace {

namespace fs = std::filesystem;

TEST(SplitIntoBlocks, CutsAfterALineEndPastEveryBlockSize) {
  struct Case {
    std::string_view text;
    std::size_t blockBytes;
    std::vector<std::string_view> blocks;
  };
  const Case cases[] = {
      {"", 4, {}},
      {"ab\ncd\n", 100, {"ab\ncd\n"}},
      {"ab\ncd\n", 1, {"ab\n", "cd\n"}},
      {"ab\ncd", 3, {"ab\n", "cd"}},
      {"ab\ncd\nef\n", 4, {"ab\ncd\n", "ef\n"}},
      {"a very long line\nx\n", 2, {"a very long line\n", "x\n"}},
      {"ab\r\ncd\r\n", 3, {"ab\r\n", "cd\r\n"}},
      {"\n\n\n", 1, {"\n", "\n", "\n"}},
      {"ab", 0, {"ab"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(splitIntoBlocks(c.text, c.blockBytes), c.blocks) << c.text << " / " << c.blockBytes;
}

void expectSameAssembly(std::string_view source, const PassPlan& plan, const std::string& what) {
  const Assembly whole = assembleText(source, PassPlan{std::size_t{1} << 40, 1});
  const Assembly blocks = assembleText(source, plan);
  const std::string where = what + ", blocks of " + std::to_string(plan.blockBytes) + " on " +
                            std::to_string(plan.threads) + " threads";
  EXPECT_EQ(blocks.list, whole.list) << where;
  EXPECT_EQ(blocks.console, whole.console) << where;
  EXPECT_EQ(blocks.object, whole.object) << where;
  EXPECT_EQ(blocks.binary, whole.binary) << where;
  EXPECT_EQ(blocks.locationCounter, whole.locationCounter) << where;
  EXPECT_EQ(blocks.errorCount, whole.errorCount) << where;
}

void expectSameAssemblyForEveryPlan(std::string_view source, const std::string& what) {
  // Tiny blocks put almost every line in a block of its own, and lines longer than twice
  // the block size take the in-order path.
  for (const std::size_t blockBytes : {1u, 7u, 40u, 300u})
    for (const unsigned threads : {1u, 2u, 3u})
      expectSameAssembly(source, PassPlan{blockBytes, threads}, what);
}

// Every state that crosses from one block to the next: labels used before and after their
// block, a later definition in another case that must not win, segments and their base
// for relative jumps, ds, errors in several blocks, words past the memory, line numbers
// past 999, CR LF, a last line without LF.
std::string crossingSource() {
  std::string text =
      "; crossing blocks\r\n"
      "start:  ld ra, 5\n"
      "        branch 3, far\n"
      "        jne ra, rb, far\n"
      ".segment first\n"
      "again:  wait 0.5\n"
      "        mux_ld_start far\n"
      "        ds 3\n"
      "        dw 0x1234\n"
      "        bogus\n"
      "START:  ld rb, 9\n"
      "        add ra, rb, rc\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    text += "l" + n + ": set_pwm " + n + "\n";
    text += "        branch " + n + ", l" + std::to_string((i * 7) % 40) + "\n";
    text += i % 9 == 0 ? ".segment s" + n + "\n" : "        ramp 0.1, " + n + "\n";
    text += i % 13 == 0 ? "        ld rz, 1\n" : "        je ra, rb, l" + n + "\n";
  }
  text += "far:    end\n";
  for (int i = 0; i < 1000; ++i) text += i % 250 == 0 ? "        dw\n" : "; filler\n";
  text += ".segment first\n        jge ra, rb, again\n        trigger s, start";
  return text;
}

TEST(BlockPasses, GiveTheSameResultsAsLineByLine) {
  expectSameAssemblyForEveryPlan(crossingSource(), "crossing source");
  expectSameAssemblyForEveryPlan(crossingSource() + "\x1A" + "after: dw 1\n", "Ctrl-Z inside");
  expectSameAssemblyForEveryPlan(std::string(3000, 'x') + "\nok: dw 1\n" + std::string(5, '\n'),
                                 "a long line and empty lines");
}

TEST(BlockPasses, GiveTheSameResultsOnTheExamplesAndGoldenSources) {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(fs::path(NIMTOR_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".src") sources.push_back(entry.path());
  for (const auto& entry : fs::recursive_directory_iterator(NIMTOR_TEST_DATA))
    if (entry.path().extension() == ".src") sources.push_back(entry.path());
  ASSERT_GE(sources.size(), 8u);
  for (const fs::path& path : sources) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    expectSameAssemblyForEveryPlan(text, path.filename().string());
  }
}

}  // namespace
}  // namespace nimtor
