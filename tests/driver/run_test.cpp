// The real binary on real files: console lines, exit status, and which files a run
// creates, changes or leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// Three one-word instructions: 9D00, C400 and 0000. The expected bytes and the free-memory count
// in the tests below depend on them.
constexpr std::string_view kProgram = "start: mux_clr\nint\nrst\n";
// Memory holds 96 words, as the empty-source row further down shows, so three words leave 93.
const std::string kSummary = "Free memory: 93\nErrors: 0\n";

// The message is expected on standard output, with standard error empty, and the directory must
// stay empty.
TEST(Driver, NoArgument) {
  TempDir dir;
  const ProcessResult r = runNimtor(dir.path(), {});
  EXPECT_EQ(r.out, "filename not found\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

TEST(Driver, SoundRunWritesThreeFilesAndExitsZero) {
  TempDir dir;
  writeBytes(dir / "prog.src", kProgram);
  const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
  EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + kSummary);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Twelve characters cover the first two words, 9D00 and C400, each written high byte first with
  // a space after every byte.
  EXPECT_EQ(readBytes(dir / "prog.hex").substr(0, 12), "9D 00 C4 00 ");
  // The prefix is line number, address and word, with the source text starting after 15
  // characters.
  EXPECT_EQ(readBytes(dir / "prog.lst").substr(0, 24), "  1 00 9D00    start: mu");
  EXPECT_EQ(readBytes(dir / "prog.bin").size(), 1659u);
  EXPECT_EQ(readBytes(dir / "prog.src"), kProgram);
}

TEST(Driver, DerivedNames) {
  struct Row {
    std::string source;
    std::string stem;
  };
  // Only the last extension is dropped, a name without one is kept whole, and the dot in a
  // directory name does not count as an extension.
  const Row kRows[] = {{"prog", "prog"}, {"a.b.src", "a.b"}, {"d.v1/prog", "d.v1/prog"}};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.source);
    TempDir dir;
    fs::create_directories(dir / "d.v1");
    writeBytes(dir / r.source, kProgram);
    const ProcessResult run = runNimtor(dir.path(), {r.source});
    EXPECT_EQ(run.out, startLines(r.source, r.stem + ".hex") + kSummary);
    for (const char* ext : {".hex", ".lst", ".bin"}) EXPECT_TRUE(fs::exists(dir / (r.stem + ext)));
  }
}

TEST(Driver, ExitStatusOfSourceFaults) {
  struct Row {
    std::string_view name;
    std::string source;
    std::string tail;
    int status;
  };
  std::string big;
  // Each "rst\n" is four bytes of source and one word of memory, so big.substr(4) below drops
  // exactly one instruction and just fits.
  for (int i = 0; i < 97; ++i) big += "rst\n";
  const Row kRows[] = {
      {"source error", "rst\nfoo\n", "line 2 error: wrong syntax\nFree memory: 95\nErrors: 1\n", 1},
      {"97 words", big, "Not enough memory\nErrors: 0\n", 1},
      {"96 words", big.substr(4), "Free memory: 0\nErrors: 0\n", 0},
      {"empty source", "", "Free memory: 96\nErrors: 0\n", 0},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    writeBytes(dir / "p.src", r.source);
    const ProcessResult run = runNimtor(dir.path(), {"p.src"});
    EXPECT_EQ(run.out, startLines("p.src", "p.hex") + r.tail);
    EXPECT_EQ(run.status, r.status);
    // The binary file has its full size in every row, including those that exit with 1 and the
    // empty source.
    EXPECT_EQ(readBytes(dir / "p.bin").size(), 1659u);
  }
}

TEST(Driver, LargeSourceGivesTheInMemoryResults) {
  TempDir dir;
  const std::string source = test::largeSource();
  writeBytes(dir / "big.src", source);
  const Assembly expected = assembleText(source);
  // Guards the input: the status of 1 expected below holds only if the source really has errors.
  ASSERT_GT(expected.errorCount, 1);
  const ProcessResult r = runNimtor(dir.path(), {"big.src"});
  EXPECT_EQ(r.out, startLines("big.src", "big.hex") + expected.console);
  EXPECT_EQ(r.status, 1);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long listings.
  EXPECT_TRUE(readBytes(dir / "big.lst") == expected.list);
  EXPECT_EQ(readBytes(dir / "big.hex"), expected.object);
  EXPECT_EQ(readBytes(dir / "big.bin"), expected.binary);
}

TEST(Driver, EarlierBinaryFileOfAnySizeIsReplaced) {
  // One of the same size is written over in place, and so is every name it has.
  const Assembly expected = assembleText(kProgram);
  ASSERT_EQ(expected.binary.size(), 1659u);
  // Sizes on both sides of 1659 catch a leftover tail of 7s as well as a file that is too short.
  for (const std::size_t oldSize : {std::size_t{0}, std::size_t{1658}, std::size_t{1659},
                                    std::size_t{1660}, std::size_t{100'000}}) {
    SCOPED_TRACE(oldSize);
    TempDir dir;
    writeBytes(dir / "prog.src", kProgram);
    writeBytes(dir / "prog.bin", std::string(oldSize, '7'));
    // Both names share one file, so other.bin would keep its 7s if the run put a new file under
    // the name prog.bin.
    fs::create_hard_link(dir / "prog.bin", dir / "other.bin");
    const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(dir / "prog.bin"), expected.binary);
    EXPECT_EQ(readBytes(dir / "other.bin"), expected.binary);
  }
}

#ifndef _WIN32
// A pipe's bytes are gone once read, so a second read for the second pass would not get the text
// again.
TEST(Driver, NamedPipeSourceIsReadOnceForBothPasses) {
  TempDir dir;
  ASSERT_EQ(std::system(("mkfifo " + shellQuote((dir / "prog.src").string())).c_str()), 0);
  // The writer runs in the background because opening a pipe for writing blocks until a reader
  // opens it.
  const ProcessResult r = runNimtor(dir.path(), {"prog.src"},
                                    "(printf 'here: int\\nbranch 1, here\\n' > prog.src &) &&");
  EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + "Free memory: 94\nErrors: 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readBytes(dir / "prog.hex").substr(0, 12), "C4 00 A0 80 ");
}

TEST(Driver, LargeSourceThroughAPipeIsReadWhole) {
  // A pipe's size is unknown, so its text is read into ever larger buffers.
  TempDir dir;
  std::string source;
  while (source.size() < 5'000'000) source += test::largeSource();
  // The text goes through an ordinary file so that cat can feed it to the pipe.
  writeBytes(dir / "text", source);
  ASSERT_EQ(std::system(("mkfifo " + shellQuote((dir / "prog.src").string())).c_str()), 0);
  const ProcessResult r = runNimtor(dir.path(), {"prog.src"}, "(cat text > prog.src &) &&");
  const Assembly expected = assembleText(source);
  EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + expected.console);
  EXPECT_TRUE(readBytes(dir / "prog.lst") == expected.list);
  EXPECT_EQ(readBytes(dir / "prog.hex"), expected.object);
}
#endif

TEST(Driver, UnusualPathsAreUsedAsGiven) {
  // The \xB6 escape ends before g only because g is not a hex digit; a letter from a to f there
  // would be swallowed.
  for (const std::string name : {"my prog.src", "pr\xC3\xB6g.src", "-prog.src"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    writeBytes(dir / name, kProgram);
    // Cuts the four characters of ".src", so every name in the list must end with it.
    const std::string stem = name.substr(0, name.size() - 4);
    const ProcessResult r = runNimtor(dir.path(), {name});
    EXPECT_EQ(r.out, startLines(name, stem + ".hex") + kSummary);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(dir / (stem + ".bin")).size(), 1659u);
  }
}

TEST(Driver, LongLinesKeepOneLineNumber) {
  TempDir dir;
  const std::string comment = "; " + std::string(400, 'c');
  writeBytes(dir / "p.src", comment + "\nrst\n");
  const ProcessResult r = runNimtor(dir.path(), {"p.src"});
  EXPECT_EQ(r.status, 0);
  const std::string list = readBytes(dir / "p.lst");
  // Keeps the listing up to its first blank line, with the last line's own \r\n. Without a blank
  // line, npos + 2 wraps to 1 and the comparison fails.
  EXPECT_EQ(list.substr(0, list.find("\r\n\r\n") + 2),
            "  1            " + comment + "\r\n  2 00 0000    rst\r\n");
}

}  // namespace
}  // namespace nimtor::test
