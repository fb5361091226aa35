// nimtor-lsp's own command line: an editor starts it with --stdio or nothing, and a
// mistyped option is answered with the one that was meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

TEST(LspCommandLine, UnknownOptionsFailWithAUsageLine) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  const Row kRows[] = {
      {{"-x"}, "nimtor-lsp: unknown option -x (try --help)\n"},
      {{"--stdi"}, "nimtor-lsp: unknown option --stdi; did you mean --stdio? (try --help)\n"},
      {{"--stdio", "--verison"},
       "nimtor-lsp: unknown option --verison; did you mean --version? (try --help)\n"},
  };
  TempDir dir;
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.args.front());
    const ProcessResult run = runIn(dir.path(), NIMTOR_LSP_BINARY, r.args, "</dev/null");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, r.err);
  }
}

}  // namespace
}  // namespace nimtor::test
