// File faults through the real binary, with nothing lost: for every output that cannot be
// created or written, every source that is also an output, and unusual kinds of source and
// path, the exact console lines, the file and reason on standard error, the exit status,
// and proof that every file the run must leave alone (the source, older outputs) is byte
// for byte as it was.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

constexpr std::string_view kProgram = "start: mux_clr\nint\nbranch 2, start\nfoo\n";
const std::string kSummary = "line 4 error: wrong syntax\nFree memory: 93\nErrors: 1\n";
// A program without errors.
constexpr std::string_view kSoundProgram = "start: mux_clr\nint\nrst\n";
const std::string kSoundSummary = "Free memory: 93\nErrors: 0\n";

using Files = std::map<std::string, std::string>;

Files filesOf(const fs::path& dir) {
  Files files;
  for (auto& [name, bytes] : snapshot(dir)) files.emplace(name, bytes);
  return files;
}

// Every file of `before` is unchanged after the run, except the names in `changed`, and
// the run made no file beyond those.
void expectUntouchedExcept(const Files& before, const Files& after,
                           const std::set<std::string>& changed) {
  for (const auto& [name, bytes] : before) {
    if (changed.count(name) != 0) continue;
    SCOPED_TRACE("untouched: " + name);
    const auto found = after.find(name);
    ASSERT_NE(found, after.end());
    EXPECT_EQ(found->second, bytes);
  }
  for (const auto& [name, bytes] : after) {
    SCOPED_TRACE("new: " + name);
    EXPECT_TRUE(before.count(name) != 0 || changed.count(name) != 0);
  }
}

void seedOldOutputs(const TempDir& dir, const std::string& stem) {
  for (const char* ext : {".hex", ".lst", ".bin"})
    writeBytes(dir / (stem + ext), "older " + stem + ext + " from another run\n");
}

// The files a sound run writes for kProgram.
struct Expected {
  std::string hex, lst, bin;
};
Expected expectedFiles() {
  const Assembly a = assembleText(kProgram);
  return {a.object, a.list, a.binary};
}

TEST(FileFaults, OutputIsADirectory) {
  struct Row {
    std::string ext;
    std::string console;
    std::set<std::string> changed;  // beside the directory itself
  };
  const Row kRows[] = {
      // Nothing is created; the older list and binary stay.
      {".hex", "Can't create object file!\n", {}},
      // The object file is emptied, as it is created before the list file; no pass runs
      // and no binary file is written over the older one.
      {".lst", "Can't create list file!\n", {"p.hex"}},
      // The run completes; only the binary file is missing.
      {".bin", kSummary + "Can't create binary file!\n", {"p.hex", "p.lst"}},
  };
  const Expected sound = expectedFiles();
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.ext);
    TempDir dir;
    writeBytes(dir / "p.src", kProgram);
    seedOldOutputs(dir, "p");
    fs::remove(dir / ("p" + r.ext));
    fs::create_directory(dir / ("p" + r.ext));
    writeBytes(dir / ("p" + r.ext) / "inside", "kept");
    const Files before = filesOf(dir.path());
    const ProcessResult run = runNimtor(dir.path(), {"p.src"});
    EXPECT_EQ(run.out, startLines("p.src", "p.hex") + r.console);
    EXPECT_EQ(run.err, "nimtor: p" + r.ext + ": Is a directory\n");
    EXPECT_EQ(run.status, 2);
    const Files after = filesOf(dir.path());
    expectUntouchedExcept(before, after, r.changed);
    if (r.ext == ".lst") {
      EXPECT_EQ(after.at("p.hex"), "");
    }
    if (r.ext == ".bin") {
      EXPECT_EQ(after.at("p.hex"), sound.hex);
      EXPECT_EQ(after.at("p.lst"), sound.lst);
    }
  }
}

#ifndef _WIN32
TEST(FileFaults, OutputIsASymlinkToAFullDevice) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Expected sound = expectedFiles();
  // A source big enough that the list is written out long before the run ends.
  std::string big;
  for (int i = 0; i < 20'000; ++i) big += "; a comment line to fill the list file\n";
  big += kProgram;
  const Assembly bigRun = assembleText(big);
  struct Row {
    std::string ext;
    std::string source;
    std::string console;
    std::set<std::string> changed;
  };
  const Row kRows[] = {
      {".hex", std::string(kProgram), kSummary + "Can't write object file!\n", {"p.lst", "p.bin"}},
      {".lst", std::string(kProgram), kSummary + "Can't write list file!\n", {"p.hex", "p.bin"}},
      {".bin", std::string(kProgram), kSummary + "Can't write binary file!\n", {"p.hex", "p.lst"}},
      {".lst",
       big,
       "line 20004 error: wrong syntax\nFree memory: 93\nErrors: 1\nCan't write list file!\n",
       {"p.hex", "p.bin"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.ext + (r.source.size() > 100 ? " big" : ""));
    TempDir dir;
    writeBytes(dir / "p.src", r.source);
    seedOldOutputs(dir, "p");
    fs::remove(dir / ("p" + r.ext));
    fs::create_symlink("/dev/full", dir / ("p" + r.ext));
    const Files before = filesOf(dir.path());
    const ProcessResult run = runNimtor(dir.path(), {"p.src"});
    EXPECT_EQ(run.out, startLines("p.src", "p.hex") + r.console);
    EXPECT_EQ(run.err, "nimtor: p" + r.ext + ": No space left on device\n");
    EXPECT_EQ(run.status, 2);
    const Files after = filesOf(dir.path());
    expectUntouchedExcept(before, after, r.changed);  // the source and the link itself
    // The other two files are complete.
    const Expected want =
        r.source.size() > 100 ? Expected{bigRun.object, bigRun.list, bigRun.binary} : sound;
    if (r.changed.count("p.hex") != 0) {
      EXPECT_EQ(after.at("p.hex"), want.hex);
    }
    if (r.changed.count("p.lst") != 0) {
      EXPECT_EQ(after.at("p.lst"), want.lst);
    }
    if (r.changed.count("p.bin") != 0) {
      EXPECT_EQ(after.at("p.bin"), want.bin);
    }
  }
}

TEST(FileFaults, TwoFaultsInOneRunAreBothReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  writeBytes(dir / "p.src", kProgram);
  fs::create_symlink("/dev/full", dir / "p.hex");
  fs::create_symlink("/dev/full", dir / "p.lst");
  fs::create_directory(dir / "p.bin");
  const Files before = filesOf(dir.path());
  const ProcessResult run = runNimtor(dir.path(), {"p.src"});
  EXPECT_EQ(run.out, startLines("p.src", "p.hex") + kSummary +
                         "Can't write list file!\nCan't write object file!\n"
                         "Can't create binary file!\n");
  // Two outputs into one device are no clash: a device is written in place.
  EXPECT_EQ(run.err,
            "nimtor: p.lst: No space left on device\nnimtor: p.hex: No space left on device\n"
            "nimtor: p.bin: Is a directory\n");
  EXPECT_EQ(run.status, 2);
  expectUntouchedExcept(before, filesOf(dir.path()), {});
}

TEST(FileFaults, DanglingSymlinkIntoAMissingDirectory) {
  TempDir dir;
  writeBytes(dir / "p.src", kProgram);
  seedOldOutputs(dir, "p");
  fs::remove(dir / "p.hex");
  fs::create_symlink("no/such/dir/p.hex", dir / "p.hex");
  const Files before = filesOf(dir.path());
  const ProcessResult run = runNimtor(dir.path(), {"p.src"});
  EXPECT_EQ(run.out, startLines("p.src", "p.hex") + "Can't create object file!\n");
  EXPECT_EQ(run.err, "nimtor: p.hex: No such file or directory\n");
  EXPECT_EQ(run.status, 2);
  expectUntouchedExcept(before, filesOf(dir.path()), {});
}
#endif

// A source whose own name is one of the outputs is never written over, and no other
// output is written either: the console shows what the run shows up to that file (for
// the binary file the whole assembly, done in memory), then that file's line.
TEST(FileFaults, SourceNamedLikeAnOutput) {
  struct Row {
    std::vector<std::string> args;
    std::string source;
    std::string console;
  };
  const Row kRows[] = {
      {{}, "x.hex", "Can't create object file!\n"},
      {{}, "x.lst", "Can't create list file!\n"},
      {{}, "x.bin", kSummary + "Can't create binary file!\n"},
      {{"--emit=c"}, "x.h", kSummary + "Can't create header file!\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.source);
    TempDir dir;
    seedOldOutputs(dir, "x");
    writeBytes(dir / r.source, kProgram);
    const Files before = filesOf(dir.path());
    std::vector<std::string> args = r.args;
    args.push_back(r.source);
    const ProcessResult run = runNimtor(dir.path(), args);
    EXPECT_EQ(run.out, startLines(r.source, "x.hex") + r.console);
    EXPECT_EQ(run.err, "nimtor: " + r.source + ": is the source; no file written\n");
    EXPECT_EQ(run.status, 2);
    expectUntouchedExcept(before, filesOf(dir.path()), {});
  }
}

#ifndef _WIN32
// The same file under two names: an output name that leads to the source, or a source
// path that leads to a file with an output's name. Either way nothing is written: the
// source, the link and the older outputs keep what they were.
TEST(FileFaults, SourceAndAnOutputAreOneFileThroughALink) {
  struct Row {
    std::string ext;
    std::string console;
  };
  const Row kRows[] = {
      {".hex", "Can't create object file!\n"},
      {".lst", "Can't create list file!\n"},
      {".bin", kSummary + "Can't create binary file!\n"},
  };
  for (const Row& r : kRows) {
    for (const bool hard : {false, true}) {
      for (const bool outputIsTheLink : {true, false}) {
        SCOPED_TRACE(r.ext + (hard ? " hard link" : " symlink") +
                     (outputIsTheLink ? ", output leads to the source" : ", source is a link"));
        TempDir dir;
        seedOldOutputs(dir, "p");
        const std::string output = "p" + r.ext;
        // The file that holds the text, and the other name that leads to it.
        const std::string real = outputIsTheLink ? "p.src" : output;
        const std::string other = outputIsTheLink ? output : "p.src";
        fs::remove(dir / other);
        writeBytes(dir / real, kProgram);
        if (hard) {
          fs::create_hard_link(dir / real, dir / other);
        } else {
          fs::create_symlink(real, dir / other);
        }
        const Files before = filesOf(dir.path());
        const ProcessResult run = runNimtor(dir.path(), {"p.src"});
        EXPECT_EQ(run.out, startLines("p.src", "p.hex") + r.console);
        EXPECT_EQ(run.err,
                  "nimtor: " + output + ": the same file as the source p.src; no file written\n");
        EXPECT_EQ(run.status, 2);
        expectUntouchedExcept(before, filesOf(dir.path()), {});
      }
    }
  }
}

// Two outputs that lead to one file would leave it holding the later one: neither is
// written. Links are followed also to a file not there yet, and with -o and --json.
TEST(FileFaults, TwoOutputsAreOneFile) {
  struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string link, target;  // a symbolic link made before the run
    std::string out, err;
  };
  const std::string start = startLines("p.src", "p.hex");
  const Row kRows[] = {
      {"list leads to the object file", {"p.src"}, "p.lst", "p.hex",
       start + "Can't create list file!\n",
       "nimtor: p.lst: the same file as p.hex; no file written\n"},
      {"object leads to a list not there yet", {"p.src"}, "p.hex", "p.lst",
       start + "Can't create list file!\n",
       "nimtor: p.lst: the same file as p.hex; no file written\n"},
      {"binary leads to the list through a directory link", {"p.src"}, "p.bin", "here/p.lst",
       start + kSummary + "Can't create binary file!\n",
       "nimtor: p.bin: the same file as p.lst; no file written\n"},
      {"header leads to the object file", {"--emit=c", "p.src"}, "p.h", "p.hex",
       start + kSummary + "Can't create header file!\n",
       "nimtor: p.h: the same file as p.hex; no file written\n"},
      {"-o names", {"-o", "out/q", "p.src"}, "out/q.lst", "q.hex",
       startLines("p.src", "out/q.hex") + "Can't create list file!\n",
       "nimtor: out/q.lst: the same file as out/q.hex; no file written\n"},
      {"--json", {"--json", "p.src"}, "p.lst", "p.hex", "",
       "nimtor: p.src: Can't create list file!\n"
       "nimtor: p.lst: the same file as p.hex; no file written\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    writeBytes(dir / "p.src", kProgram);
    fs::create_directory(dir / "out");
    fs::create_directory_symlink(".", dir / "here");
    fs::remove(dir / r.link);
    fs::create_symlink(r.target, dir / r.link);
    const Files before = filesOf(dir.path());
    const ProcessResult run = runNimtor(dir.path(), r.args);
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.status, 2);
    expectUntouchedExcept(before, filesOf(dir.path()), {});
  }
}

// A source later on the command line is not written over by an earlier one's outputs,
// by its own name or through a link.
TEST(FileFaults, OutputIsAnotherSourceOfTheRun) {
  struct Row {
    std::string later;  // the second source: a.hex itself, or a link to it
    std::string out, err;
    std::set<std::string> changed;
  };
  const Row kRows[] = {
      {"a.hex",
       startLines("a.src", "a.hex") + "Can't create object file!\n" +
           startLines("a.hex", "a.hex") + "Can't create object file!\n",
       "nimtor: a.hex: is a source of this run; no file written\n"
       "nimtor: a.hex: is the source; no file written\n",
       {}},
      {"b.src",
       startLines("a.src", "a.hex") + "Can't create object file!\n" +
           startLines("b.src", "b.hex") + kSummary,
       "nimtor: a.hex: the same file as the source b.src; no file written\n",
       {"b.hex", "b.lst", "b.bin"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.later);
    TempDir dir;
    writeBytes(dir / "a.src", kSoundProgram);
    writeBytes(dir / "a.hex", kProgram);  // a source that happens to be called a.hex
    if (r.later != "a.hex") fs::create_symlink("a.hex", dir / r.later);
    const Files before = filesOf(dir.path());
    const ProcessResult run = runNimtor(dir.path(), {"a.src", r.later});
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.status, 2);
    expectUntouchedExcept(before, filesOf(dir.path()), r.changed);
  }
}

// Outputs that lead to one device are written in place, as /dev/null takes any number.
TEST(FileFaults, OutputsIntoOneDevice) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  TempDir dir;
  writeBytes(dir / "p.src", kSoundProgram);
  for (const char* ext : {".hex", ".lst", ".bin"})
    fs::create_symlink("/dev/null", dir / (std::string("p") + ext));
  const ProcessResult run = runNimtor(dir.path(), {"p.src"});
  EXPECT_EQ(run.out, startLines("p.src", "p.hex") + kSoundSummary);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(FileFaults, NamedPipeSource) {
  TempDir dir;
  seedOldOutputs(dir, "p");
  ASSERT_EQ(std::system(("mkfifo " + shellQuote((dir / "p.src").string())).c_str()), 0);
  // Fed in two writes, so the reader sees the text arrive in pieces.
  const ProcessResult run = runNimtor(dir.path(), {"p.src"},
                                      "((printf 'start: mux_clr\\nint\\n'; sleep 0.2; "
                                      "printf 'branch 2, start\\nfoo\\n') > p.src &) &&");
  EXPECT_EQ(run.out, startLines("p.src", "p.hex") + kSummary);
  EXPECT_EQ(run.status, 1);
  const Expected sound = expectedFiles();
  EXPECT_EQ(readBytes(dir / "p.hex"), sound.hex);
  EXPECT_EQ(readBytes(dir / "p.lst"), sound.lst);
  EXPECT_EQ(readBytes(dir / "p.bin"), sound.bin);
  EXPECT_TRUE(fs::is_fifo(dir / "p.src"));
}
#endif

// Unusual names are used exactly as given: a sound run replaces all three older outputs,
// and a missing source under the same name touches nothing. A path that starts with a dash
// is a path when the file exists.
TEST(FileFaults, PathsWithSpacesNonAsciiAndALeadingDash) {
  const Expected sound = expectedFiles();
  for (const std::string stem :
       {"my prog", "pr\xC3\xB6g \xE2\x9C\x93", "-prog", "--help", "-", " lead and trail "}) {
    SCOPED_TRACE(stem);
    const std::string name = stem + ".src";
    {
      TempDir dir;
      seedOldOutputs(dir, stem);
      writeBytes(dir / name, kProgram);
      const ProcessResult run = runNimtor(dir.path(), {name});
      EXPECT_EQ(run.out, startLines(name, stem + ".hex") + kSummary);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(readBytes(dir / name), kProgram);
      EXPECT_EQ(readBytes(dir / (stem + ".hex")), sound.hex);
      EXPECT_EQ(readBytes(dir / (stem + ".lst")), sound.lst);
      EXPECT_EQ(readBytes(dir / (stem + ".bin")), sound.bin);
    }
    {
      // A missing name that starts with a dash reads as a mistyped option.
      TempDir dir;
      seedOldOutputs(dir, stem);
      const Files before = filesOf(dir.path());
      const ProcessResult run = runNimtor(dir.path(), {name});
      if (stem.front() == '-') {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "nimtor: unknown option " + name +
                               "\nUsage: nimtor [options] SOURCE...\nTry nimtor --help.\n");
      } else {
        EXPECT_EQ(run.out, startLines(name, stem + ".hex") + "Can't open src file!\n");
      }
      EXPECT_EQ(run.status, 2);
      expectUntouchedExcept(before, filesOf(dir.path()), {});
    }
  }
}

TEST(FileFaults, MissingOrUnreadableSourceTouchesNothing) {
  for (const bool isDirectory : {false, true}) {
    SCOPED_TRACE(isDirectory ? "directory" : "missing");
    TempDir dir;
    seedOldOutputs(dir, "prog");
    if (isDirectory) fs::create_directory(dir / "prog.src");
    const auto before = snapshot(dir.path());
    const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + "Can't open src file!\n");
    EXPECT_EQ(r.err, isDirectory ? "nimtor: prog.src: Is a directory\n"
                                 : "nimtor: prog.src: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(FileFaults, ObjectFileCannotBeCreated) {
  for (const std::string& source : {std::string(kSoundProgram), test::largeSource()}) {
    SCOPED_TRACE(source.size());
    TempDir dir;
    writeBytes(dir / "prog.src", source);
    seedOldOutputs(dir, "prog");
    fs::remove(dir / "prog.hex");
    fs::create_directory(dir / "prog.hex");
    const auto before = snapshot(dir.path());
    const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + "Can't create object file!\n");
    EXPECT_EQ(r.err, "nimtor: prog.hex: Is a directory\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(FileFaults, ListFileCannotBeCreatedStopsBeforeAnyPass) {
  for (const std::string& source : {std::string(kSoundProgram), test::largeSource()}) {
    SCOPED_TRACE(source.size());
    TempDir dir;
    writeBytes(dir / "prog.src", source);
    seedOldOutputs(dir, "prog");
    fs::remove(dir / "prog.lst");
    fs::create_directory(dir / "prog.lst");
    const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + "Can't create list file!\n");
    EXPECT_EQ(r.err, "nimtor: prog.lst: Is a directory\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readBytes(dir / "prog.hex"), "");  // created or emptied, as before
    // No empty program written over the older binary file.
    EXPECT_EQ(readBytes(dir / "prog.bin"), "older prog.bin from another run\n");
  }
}

TEST(FileFaults, BinaryFileCannotBeCreated) {
  TempDir dir;
  writeBytes(dir / "prog.src", "rst\nfoo\n");
  fs::create_directory(dir / "prog.bin");
  const ProcessResult r = runNimtor(dir.path(), {"prog.src"});
  EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") +
                       "line 2 error: wrong syntax\nFree memory: 95\nErrors: 1\n"
                       "Can't create binary file!\n");
  EXPECT_EQ(r.err, "nimtor: prog.bin: Is a directory\n");
  EXPECT_EQ(r.status, 2);  // a file fault outweighs the source error
  EXPECT_EQ(readBytes(dir / "prog.hex").size(), 600u);
  EXPECT_NE(readBytes(dir / "prog.lst").find("Errors: 1\r\n"), std::string::npos);
}

// The C header fails as the other files do, after them: they are complete.
TEST(FileFaults, HeaderFileFaults) {
  struct Row {
    std::string name;
    std::string console;
    std::string err;
  };
  const Row kRows[] = {
      {"directory", "Can't create header file!\n", "nimtor: p.h: Is a directory\n"},
      {"full device", "Can't write header file!\n", "nimtor: p.h: No space left on device\n"},
  };
  const Expected sound = expectedFiles();
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    if (r.name == "full device" && !fs::exists("/dev/full")) continue;
    TempDir dir;
    writeBytes(dir / "p.src", kProgram);
    if (r.name == "directory") {
      fs::create_directory(dir / "p.h");
    } else {
      fs::create_symlink("/dev/full", dir / "p.h");
    }
    const ProcessResult run = runNimtor(dir.path(), {"--emit=c", "p.src"});
    EXPECT_EQ(run.out, startLines("p.src", "p.hex") + kSummary + r.console);
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readBytes(dir / "p.hex"), sound.hex);
    EXPECT_EQ(readBytes(dir / "p.lst"), sound.lst);
    EXPECT_EQ(readBytes(dir / "p.bin"), sound.bin);
  }
}

TEST(FileFaults, NeverWritesOverTheSource) {
  struct Row {
    std::string source;
    std::string tail;
  };
  const Row kRows[] = {
      {"x.hex", "Can't create object file!\n"},
      {"x.lst", "Can't create list file!\n"},
      {"x.bin", kSoundSummary + "Can't create binary file!\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.source);
    TempDir dir;
    writeBytes(dir / r.source, kSoundProgram);
    const ProcessResult run = runNimtor(dir.path(), {r.source});
    EXPECT_EQ(run.out, startLines(r.source, "x.hex") + r.tail);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(filesOf(dir.path()), (Files{{r.source, std::string(kSoundProgram)}}));
  }
}

TEST(FileFaults, SourceReachedThroughALinkIsStillTheSource) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symlink");
    TempDir dir;
    writeBytes(dir / "real.src", kSoundProgram);
    if (hard) {
      fs::create_hard_link(dir / "real.src", dir / "prog.lst");
    } else {
      fs::create_symlink("real.src", dir / "prog.lst");
    }
    writeBytes(dir / "prog.src", kSoundProgram);
    // prog.src is a copy, so this run may write prog.lst ... which is real.src, not the source.
    const ProcessResult copy = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(copy.status, 0);
    writeBytes(dir / "real.src", kSoundProgram);
    fs::remove(dir / "prog.src");
    if (hard) {
      fs::create_hard_link(dir / "real.src", dir / "prog.src");
    } else {
      fs::create_symlink("real.src", dir / "prog.src");
    }
    // Now prog.src and prog.lst are the same file.
    const Files before = filesOf(dir.path());
    const ProcessResult same = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(same.out, startLines("prog.src", "prog.hex") + "Can't create list file!\n");
    EXPECT_EQ(same.err, "nimtor: prog.lst: the same file as the source prog.src; no file written\n");
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(readBytes(dir / "real.src"), kSoundProgram);
    expectUntouchedExcept(before, filesOf(dir.path()), {});
  }
}

TEST(FileFaults, WriteErrorsAreReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Row {
    std::string ext;
    std::string tail;
  };
  const Row kRows[] = {
      {".lst", kSoundSummary + "Can't write list file!\n"},
      {".hex", kSoundSummary + "Can't write object file!\n"},
      {".bin", kSoundSummary + "Can't write binary file!\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.ext);
    TempDir dir;
    writeBytes(dir / "prog.src", kSoundProgram);
    fs::create_symlink("/dev/full", dir / ("prog" + r.ext));
    const ProcessResult run = runNimtor(dir.path(), {"prog.src"});
    EXPECT_EQ(run.out, startLines("prog.src", "prog.hex") + r.tail);
    EXPECT_EQ(run.err, "nimtor: prog" + r.ext + ": No space left on device\n");
    EXPECT_EQ(run.status, 2);
  }
}

// The address sanitizer reserves terabytes of address space, so a run under it cannot be
// given a limit on it. g++ says so by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define NIMTOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIMTOR_ADDRESS_SANITIZER 1
#endif
#endif

TEST(FileFaults, SourceTooLargeForMemoryIsNotReadAndTouchesNothing) {
#if defined(NIMTOR_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  TempDir dir;
  seedOldOutputs(dir, "prog");
  const auto before = snapshot(dir.path());
  const ProcessResult r =
      runNimtor(dir.path(), {"prog.src"}, "truncate -s 300M prog.src && ulimit -v 150000 &&");
  EXPECT_EQ(r.out, startLines("prog.src", "prog.hex") + "Can't open src file!\n");
  EXPECT_EQ(r.err, "nimtor: prog.src: Cannot allocate memory\n");
  EXPECT_EQ(r.status, 2);
  fs::remove(dir / "prog.src");
  EXPECT_EQ(snapshot(dir.path()), before);
}

// An endless source (a device, a pipe that never closes) must not take the machine's
// memory: past 1 GiB it is refused like an unreadable one, with the reason on standard
// error, and nothing is written. It is read in well under twice the bound: 1.9 GiB of
// address space holds the 1 GiB buffer and the half-size one it grew from, where a
// buffer left to double would ask for 3 GiB and fail as out of memory.
TEST(FileFaults, SourceLongerThanAGibibyteSlow) {
#if defined(NIMTOR_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  struct Row {
    std::string_view name;
    std::string prelude;
  };
  const Row kRows[] = {
      {"pipe fed one byte past the limit",
       "mkfifo prog.src && (head -c 1073741825 /dev/zero > prog.src &) &&"},
      {"link to /dev/zero", "ln -s /dev/zero prog.src &&"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    seedOldOutputs(dir, "prog");
    const auto before = snapshot(dir.path());
    const ProcessResult run =
        runNimtor(dir.path(), {"prog.src"}, r.prelude + " ulimit -v 2000000 &&");
    EXPECT_EQ(run.out, startLines("prog.src", "prog.hex") + "Can't open src file!\n");
    EXPECT_EQ(run.err, "nimtor: prog.src: longer than 1 GiB, not read\n");
    EXPECT_EQ(run.status, 2);
    fs::remove(dir / "prog.src");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace nimtor::test
