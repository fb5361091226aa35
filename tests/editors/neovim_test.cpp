// editors/neovim in a real Neovim: the headless editor opens a broken program with the
// built-in client on nimtor-lsp, and neovim_test.lua checks the diagnostics, hover, go to
// definition, the quick fix and formatting. Skipped where no Neovim is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

TEST(Neovim, TheBuiltInClientShowsWhatTheServerKnows) {
  if (std::system("command -v nvim > /dev/null 2>&1") != 0) GTEST_SKIP() << "no nvim";
  TempDir dir;
  // Neovim's state, cache and log stay in the scratch folder, away from the user's.
  std::string env;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    env += std::string(name) + "=" + shellQuote((dir / "home").string()) + " ";
  env += "NIMTOR_TEST_DIR=" + shellQuote(dir.path().string()) +
         " NIMTOR_RESULT=" + shellQuote((dir / "result").string()) +
         " NIMTOR_LSP=" + shellQuote(NIMTOR_LSP_BINARY);
  const ProcessResult nvim = runIn(
      dir.path(), "nvim",
      {"--headless", "--clean", "-i", "NONE", "--cmd",
       "set runtimepath^=" NIMTOR_SOURCE_DIR "/editors/neovim", "-c",
       "luafile " NIMTOR_SOURCE_DIR "/tests/editors/neovim_test.lua"},
      "< /dev/null " + env + " timeout 120");
  EXPECT_EQ(nvim.status, 0) << nvim.err << nvim.out;
  EXPECT_EQ(readBytes(dir / "result"), "ok\n") << nvim.err << nvim.out;
}

}  // namespace
}  // namespace nimtor::test
