// The bundled example programs: each assembles cleanly and fits the engine memory, and
// together they show every statement of the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "asm/report.hpp"
#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string name;
  std::string text;
};

// Reads every .src file in the examples directory, in binary mode so that carriage returns reach
// the assembler as stored. A file that cannot be opened yields an empty text.
std::vector<Example> loadExamples() {
  std::vector<Example> examples;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(NIMTOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".src") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    examples.push_back(
        {entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  // Directory iteration has no specified order; sorting by name keeps the order of runs and
  // failure traces stable.
  std::ranges::sort(examples, {}, &Example::name);
  return examples;
}

// The statement word of each line: the first token, or the one after a label.
std::set<std::string> statementsUsed(std::string_view text) {
  std::set<std::string> used;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this lands one past the end of the text, which ends the
    // loop.
    start = end + 1;
    std::vector<std::string_view> tokens;
    while (!line.empty()) {
      const std::size_t begin = line.find_first_not_of(", \t\r");
      if (begin == std::string_view::npos) break;
      line.remove_prefix(begin);
      // When no delimiter follows, find_first_of returns npos; the minimum turns that into the
      // rest of the line.
      const std::size_t stop = std::min(line.find_first_of(", \t\r"), line.size());
      tokens.push_back(line.substr(0, stop));
      line.remove_prefix(stop);
    }
    std::size_t at = 0;
    // Any first token with a colon counts as a label: "loop: wait 0.25" yields "wait", and a line
    // holding only a label yields nothing.
    if (at < tokens.size() && tokens[at].find(':') != std::string_view::npos) ++at;
    // Tokens are never empty, because each starts at a non-delimiter, so front() is valid here.
    if (at < tokens.size() && tokens[at].front() != ';') used.emplace(tokens[at]);
  }
  return used;
}

TEST(Examples, AssembleWithoutErrorsAndFit) {
  const std::vector<Example> examples = loadExamples();
  // Without this lower bound the loop would pass with nothing checked if no example were found.
  ASSERT_GE(examples.size(), 3u);
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    const Assembly a = assembleText(e.text);
    EXPECT_EQ(a.errorCount, 0) << a.console;
    EXPECT_GT(a.locationCounter, 0);
    // The limit is the 96 words of engine memory, and a program filling it exactly still passes.
    EXPECT_LE(a.locationCounter, 96);
    EXPECT_EQ(a.console.find("Not enough memory"), std::string::npos);
    EXPECT_NE(a.console.find("Errors: 0\n"), std::string::npos);
  }
}

TEST(Examples, TogetherUseEveryStatement) {
  const std::set<std::string> language(std::begin(test::kStatementNames),
                                       std::end(test::kStatementNames));
  std::set<std::string> used;
  for (const Example& e : loadExamples()) used.merge(statementsUsed(e.text));
  std::vector<std::string> missing;
  // set_difference needs both ranges sorted, which std::set provides. It runs once in each
  // direction: first for statements no example shows, then for words that are not statements.
  std::ranges::set_difference(language, used, std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << "not shown by any example: " << ::testing::PrintToString(missing);
  std::vector<std::string> unknown;
  std::ranges::set_difference(used, language, std::back_inserter(unknown));
  EXPECT_TRUE(unknown.empty()) << "not a statement: " << ::testing::PrintToString(unknown);
}

// Warnings go to standard error; an example shows none.
TEST(Examples, AssembleWithoutWarnings) {
  for (const Example& e : loadExamples()) {
    SCOPED_TRACE(e.name);
    test::TempDir dir;
    test::writeBytes(dir / e.name, e.text);
    // Runs the program itself in a fresh directory, since this test looks at its exit status and
    // standard error rather than at an Assembly.
    const test::ProcessResult r = test::runNimtor(dir.path(), {"-q", e.name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace nimtor
