// Golden files: each case in tests/data holds a small source beside the list, object and
// binary files it must produce, written by hand from the file layouts. The files are
// compared whole, byte for byte, both in memory and from a run of the real program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "asm/report.hpp"

namespace nimtor {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read in text mode: the console's line ends are the platform's own.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Golden {
  std::string_view directory;
  std::string_view stem;
};

constexpr Golden kGolden[] = {
    {"demo_listing", "demo"},         // comment, label, statements, an unknown mnemonic
    {"main_segment", "main"},         // one segment at 0
    {"sorted_segments", "segments"},  // four segments, defined out of name order
    {"empty_source", "empty"},        // nothing but the trailer and an all-zero image
};

fs::path goldenFile(const Golden& g, std::string_view extension) {
  return fs::path(NIMTOR_TEST_DATA) / g.directory / (std::string(g.stem) + std::string(extension));
}

TEST(GoldenFiles, AssembledInMemoryMatchByteForByte) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(g.directory);
    const Assembly a = assembleText(readBytes(goldenFile(g, ".src")));
    EXPECT_EQ(a.list, readBytes(goldenFile(g, ".lst")));
    EXPECT_EQ(a.object, readBytes(goldenFile(g, ".hex")));
    EXPECT_EQ(a.binary, readBytes(goldenFile(g, ".bin")));
  }
}

// A source with CR LF line ends gives the same three files: no CR reaches the echo.
TEST(GoldenFiles, CrLfSourceGivesTheSameFiles) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(g.directory);
    std::string source;
    for (const char c : readBytes(goldenFile(g, ".src"))) {
      if (c == '\n') source += '\r';
      source += c;
    }
    const Assembly a = assembleText(source);
    EXPECT_EQ(a.list, readBytes(goldenFile(g, ".lst")));
    EXPECT_EQ(a.object, readBytes(goldenFile(g, ".hex")));
    EXPECT_EQ(a.binary, readBytes(goldenFile(g, ".bin")));
  }
}

class TempDirectory {
 public:
  TempDirectory() {
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("nimtor_golden_" + std::to_string(seed()));
    fs::create_directories(path_);
  }
  ~TempDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The real program writes the same bytes as the in-memory assembly: the driver adds
// no line-end translation of its own, on any platform.
TEST(GoldenFiles, ProgramWritesTheGoldenFiles) {
  struct Run {
    const Golden& golden;
    std::string_view summary;
  };
  const Run runs[] = {{kGolden[1], "Free memory: 93\nErrors: 0\n"},
                      {kGolden[2], "Free memory: 90\nErrors: 0\n"}};
  for (const Run& run : runs) {
    const Golden& g = run.golden;
    SCOPED_TRACE(g.directory);
    const TempDirectory dir;
    const auto written = [&](std::string_view extension) {
      return dir.path() / (std::string(g.stem) + std::string(extension));
    };
    const fs::path source = written(".src");
    fs::copy_file(goldenFile(g, ".src"), source);
    const fs::path console = dir.path() / "console.txt";
    std::string command = "\"" + std::string(NIMTOR_BINARY) + "\" \"" + source.string() +
                          "\" > \"" + console.string() + "\"";
#ifdef _WIN32
    // The command processor strips the outermost pair of quotes of a command line.
    command = "\"" + command + "\"";
#endif
    // Zero is success both as a POSIX wait status and as a Windows exit code.
    EXPECT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(readBytes(written(".lst")), readBytes(goldenFile(g, ".lst")));
    EXPECT_EQ(readBytes(written(".hex")), readBytes(goldenFile(g, ".hex")));
    EXPECT_EQ(readBytes(written(".bin")), readBytes(goldenFile(g, ".bin")));
    EXPECT_EQ(readText(console), "KX9016 Glimra compiler v.0.8\nsource file " + source.string() +
                                     "\noutput code file " + written(".hex").string() + "\n" +
                                     std::string(run.summary));
  }
}

}  // namespace
}  // namespace nimtor
