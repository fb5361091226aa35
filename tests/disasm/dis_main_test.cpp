// nimtor-dis on real files: what it prints, its exit status, and which files it writes
// or leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "asm/report.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// Runs the nimtor-dis binary as a child process in a temporary directory and checks its standard
// output, standard error, exit status and files. Tests first assemble kSource in-process and write
// the bytes to disk, then pass file names relative to that directory through this helper. Where
// the tool writes source, the test assembles it again and compares the bytes with the first
// assembly, so the check doesn't depend on the text's layout. The failure cases compare the whole
// directory before and after the run.
ProcessResult runDis(const fs::path& dir, const std::vector<std::string>& args) {
  return runIn(dir, NIMTOR_DIS_BINARY, args);
}

// mux_clr, int, then an end at 03h: three words after a segment, one zero word between.
constexpr std::string_view kSource = ".segment main\nmux_clr\nint\nrst\nend i\n";

// The files nimtor writes for kSource, in `dir` as prog.hex and prog.bin.
Assembly writeProgramFiles(const TempDir& dir) {
  Assembly a = assembleText(kSource);
  writeBytes(dir / "prog.hex", a.object);
  writeBytes(dir / "prog.bin", a.binary);
  return a;
}

TEST(DisCommandLine, PrintsTheProgramOnStandardOutput) {
  TempDir dir;
  writeProgramFiles(dir);
  const ProcessResult r = runDis(dir.path(), {"prog.hex"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Adjacent literals join, so NIMTOR_VERSION must be a string literal. Each line's comment holds
  // the address, the word and then the other readings: 0000 at 02 reads as rst, though wait 0 and
  // ramp 0, 0 give the same word.
  EXPECT_EQ(r.out, "; prog.hex, disassembled by nimtor-dis " NIMTOR_VERSION
                   "\n"
                   ".segment main\n"
                   "        mux_clr                     ; 00 9D00  also: mux_sel 0 | add rd, 0\n"
                   "        int                         ; 01 C400\n"
                   "        rst                         ; 02 0000  also: wait 0 | ramp 0, 0\n"
                   "        end i                       ; 03 D000\n");
}

TEST(DisCommandLine, ReadsTheBinaryFileByItsContent) {
  TempDir dir;
  const Assembly a = writeProgramFiles(dir);
  fs::rename(dir / "prog.bin", dir / "image.hex");  // the name does not decide the format
  const ProcessResult r = runDis(dir.path(), {"image.hex", "-o", "again.src"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const Assembly again = assembleText(readBytes(dir / "again.src"));
  EXPECT_EQ(again.errorCount, 0);
  // Only the binary form is compared: a binary file holds segment addresses but no names, so main
  // comes back as seg1 and the object form, which holds names, would differ.
  EXPECT_EQ(again.binary, a.binary);
}

TEST(DisCommandLine, WritesToTheOutputFileItIsGiven) {
  TempDir dir;
  const Assembly a = writeProgramFiles(dir);
  writeBytes(dir / "out.src", "old contents");
  const ProcessResult r = runDis(dir.path(), {"-o", "out.src", "prog.hex"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const Assembly again = assembleText(readBytes(dir / "out.src"));
  EXPECT_EQ(again.errorCount, 0);
  // An object file keeps the segment name, so here both forms must match byte for byte.
  EXPECT_EQ(again.object, a.object);
  EXPECT_EQ(again.binary, a.binary);
}

TEST(DisCommandLine, HelpAndVersion) {
  TempDir dir;
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const ProcessResult version = runDis(dir.path(), {option});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "nimtor-dis " NIMTOR_VERSION "\n");
  }
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const ProcessResult help = runDis(dir.path(), {option});
    EXPECT_EQ(help.status, 0);
    // With start position 0, rfind can match only at the very beginning, so this checks that the
    // help starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: nimtor-dis [-o OUT] FILE\n", 0), 0u) << help.out;
    // The short forms it accepts are listed too.
    EXPECT_NE(help.out.find("  -h, --help "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("  -V, --version "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

// Every failure: one line on standard error, exit status 2, nothing on standard output,
// and no file created or changed.
TEST(DisCommandLine, FailuresLeaveEveryFileAlone) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  // The last rows reach the input under another name: a ./ path, a symbolic link, a hard link, and
  // the link as input with its target as output. Comparing path text would miss these, and the
  // hard link can't be found by resolving paths either.
  const Row kRows[] = {
      {{}, "nimtor-dis: no input file (try --help)\n"},
      {{"-x", "prog.hex"}, "nimtor-dis: unknown option -x (try --help)\n"},
      {{"--verison", "prog.hex"},
       "nimtor-dis: unknown option --verison; did you mean --version? (try --help)\n"},
      {{"prog.hex", "-o"}, "nimtor-dis: option -o needs a file name (try --help)\n"},
      {{"prog.hex", "prog.bin"}, "nimtor-dis: more than one input file (try --help)\n"},
      {{"missing.hex"}, "nimtor-dis: cannot read missing.hex: No such file or directory\n"},
      {{"sub"}, "nimtor-dis: cannot read sub: Is a directory\n"},
      {{"prog.src", "-o", "out.src"},
       "nimtor-dis: prog.src: not a program file written by nimtor (.hex or .bin)\n"},
      {{"short.hex", "-o", "out.src"},
       "nimtor-dis: short.hex: truncated object file: 2 of 12 image rows\n"},
      {{"short.bin", "-o", "out.src"},
       "nimtor-dis: short.bin: truncated binary file: 3 of 99 lines\n"},
      {{"empty.hex"}, "nimtor-dis: empty.hex: empty file, not a program file\n"},
      {{"prog.hex", "-o", "./prog.hex"}, "nimtor-dis: ./prog.hex is the input file; not written\n"},
      {{"prog.hex", "-o", "link.hex"}, "nimtor-dis: link.hex is the input file; not written\n"},
      {{"prog.hex", "-o", "hard.hex"}, "nimtor-dis: hard.hex is the input file; not written\n"},
      {{"link.hex", "-o", "prog.hex"}, "nimtor-dis: prog.hex is the input file; not written\n"},
      {{"prog.hex", "-o", "sub"}, "nimtor-dis: cannot write sub: Is a directory\n"},
      {{"prog.hex", "-o", "nowhere/out.src"},
       "nimtor-dis: cannot write nowhere/out.src: No such file or directory\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.err);
    // Each row gets its own directory, so a file changed by one row can't affect the next.
    TempDir dir;
    const Assembly a = writeProgramFiles(dir);
    writeBytes(dir / "prog.src", kSource);
    // Object rows are 50 characters, so 120 hold two whole rows and 20 characters of a third,
    // which isn't counted.
    writeBytes(dir / "short.hex", a.object.substr(0, 120));
    // The three segment lines take 9 characters each, 27 in all; the 3 characters left over are an
    // unfinished line.
    writeBytes(dir / "short.bin", a.binary.substr(0, 30));
    writeBytes(dir / "empty.hex", "");
    // Existing content shows whether a refused input still leads to the output being emptied or
    // replaced.
    writeBytes(dir / "out.src", "keep me");
    fs::create_directory(dir / "sub");
    fs::create_symlink("prog.hex", dir / "link.hex");
    fs::create_hard_link(dir / "prog.hex", dir / "hard.hex");
    // Taken after the last fixture is made and before the run, so a difference can come only from
    // the tool.
    const auto before = snapshot(dir.path());
    const ProcessResult r = runDis(dir.path(), row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace nimtor::test
