// The command line: only its exact option words are options; any other argument is a
// source path, as it always was.
#include <gtest/gtest.h>

#include <string>

#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

constexpr std::string_view kProgram = "start: mux_clr\nint\nrst\n";
// Holds only for kProgram: the memory has 96 words and its three instructions take one each, so 96
// - 3 = 93 are free. Tests with other sources spell out their own counts.
const std::string kSummary = "Free memory: 93\nErrors: 0\n";
const std::string kUsageHint = "Usage: nimtor [options] SOURCE...\nTry nimtor --help.\n";

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  for (const char* help : {"-h", "--help"}) {
    const ProcessResult run = runNimtor(dir.path(), {help});
    // 34 is the length of the expected first line with its line end. If that line changes, the
    // number must change with it, or the comparison fails on a cut or overlong piece.
    EXPECT_EQ(run.out.substr(0, 34), "Usage: nimtor [options] SOURCE...\n");
    EXPECT_NE(run.out.find("--diagnostics=gnu"), std::string::npos);
    // The extension is replaced, not added to.
    EXPECT_NE(run.out.find("prog.src gives prog.hex"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
  }
  // Every program reports the one version of the project.
  for (const char* version : {"-V", "--version"}) {
    EXPECT_EQ(runNimtor(dir.path(), {version}).out, "nimtor " NIMTOR_VERSION "\n");
    EXPECT_EQ(runIn(dir.path(), NIMTOR_DIS_BINARY, {version}).out,
              "nimtor-dis " NIMTOR_VERSION "\n");
  }
  // Asking for help or the version must leave the working folder empty, so none of the runs above
  // may create an output file.
  EXPECT_TRUE(snapshot(dir.path()).empty());
}

TEST(CommandLine, MistakesGetAUsageLine) {
  // The message is stored without the "nimtor: " prefix and the usage hint, which the loop adds
  // around it.
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  // An option counts only as a whole word, so a value on --json or a capital C in --emit=C makes
  // it unknown. The same path given twice still counts as two sources, and a second "-" is refused
  // because the first has used up the input.
  const Row kRows[] = {
      {{"-x"}, "unknown option -x"},
      {{"--json=yes", "p.src"}, "unknown option --json=yes"},
      {{"--diagnostic=gnu", "p.src"},
       "unknown option --diagnostic=gnu; did you mean --diagnostics=gnu?"},
      {{"--emit=C", "p.src"}, "unknown option --emit=C; did you mean --emit=c?"},
      {{"-o"}, "-o needs a base name"},
      {{"-o", "a", "-o", "b", "p.src"}, "-o given twice"},
      {{"-o", "out", "p.src", "p.src"}, "-o takes one source"},
      {{"--json", "p.src", "p.src"}, "--json takes one source"},
      {{"-"}, "a source read from standard input needs -o BASE"},
      {{"-o", "a", "-", "-"}, "standard input can be read once"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.message);
    TempDir dir;
    writeBytes(dir / "p.src", kProgram);
    // Each row gets a fresh folder with a valid p.src, so a run that went on despite the mistake
    // would add files and differ from this snapshot.
    const auto before = snapshot(dir.path());
    const ProcessResult run = runNimtor(dir.path(), r.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "nimtor: " + r.message + "\n" + kUsageHint);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// A name that starts with a dash is a source when such a file exists, and always after --.
TEST(CommandLine, DashedNamesAndTheEndOfOptions) {
  TempDir dir;
  writeBytes(dir / "-q", kProgram);
  writeBytes(dir / "--json", kProgram);
  const ProcessResult existing = runNimtor(dir.path(), {"-x", "-q"});
  EXPECT_EQ(existing.status, 2);  // -x is no file: nothing runs
  // Both names are also real options. The start and summary lines expected below show that they
  // were read as sources here: taken as an option, -q would have silenced the console.
  const ProcessResult afterEnd = runNimtor(dir.path(), {"--", "-q", "--json"});
  EXPECT_EQ(afterEnd.out,
            startLines("-q", "-q.hex") + kSummary + startLines("--json", "--json.hex") + kSummary);
  EXPECT_EQ(afterEnd.status, 0);
  EXPECT_TRUE(fs::exists(dir / "-q.lst"));
  EXPECT_TRUE(fs::exists(dir / "--json.lst"));
}

TEST(CommandLine, BaseNameQuietAndStandardInput) {
  TempDir dir;
  fs::create_directory(dir / "out");
  writeBytes(dir / "p.src", kProgram);
  const ProcessResult named = runNimtor(dir.path(), {"-o", "out/prog", "p.src"});
  EXPECT_EQ(named.out, startLines("p.src", "out/prog.hex") + kSummary);
  EXPECT_EQ(named.status, 0);
  // Assembling the same text in process gives the reference: object, list and binary must equal
  // the .hex, .lst and .bin files byte for byte.
  const Assembly a = assembleText(kProgram);
  EXPECT_EQ(readBytes(dir / "out/prog.hex"), a.object);
  EXPECT_EQ(readBytes(dir / "out/prog.lst"), a.list);
  EXPECT_EQ(readBytes(dir / "out/prog.bin"), a.binary);
  // With -o the base name replaces the one taken from the source, so nothing may appear beside
  // p.src.
  EXPECT_FALSE(fs::exists(dir / "p.hex"));

  // -q keeps only the error lines on the console.
  writeBytes(dir / "bad.src", "rst\nfoo\n");
  const ProcessResult quiet = runNimtor(dir.path(), {"-q", "bad.src"});
  EXPECT_EQ(quiet.out, "line 2 error: wrong syntax\n");
  EXPECT_EQ(quiet.status, 1);

  // The last argument is shell text put in front of the command. The doubled backslashes reach
  // printf as \n, so the program reads the same bytes as kProgram and must give the same list and
  // binary.
  const ProcessResult piped =
      runNimtor(dir.path(), {"-o", "piped", "-"}, "printf 'start: mux_clr\\nint\\nrst\\n' |");
  EXPECT_EQ(piped.out, startLines("-", "piped.hex") + kSummary);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(readBytes(dir / "piped.lst"), a.list);
  EXPECT_EQ(readBytes(dir / "piped.bin"), a.binary);
}

// Each source is assembled as a run of its own; the exit status is the worst.
TEST(CommandLine, SeveralSources) {
  TempDir dir;
  writeBytes(dir / "a.src", kProgram);
  writeBytes(dir / "b.src", "rst\nfoo\n");
  // The sources end with status 0, 1 and 2 in turn, and the run returns the largest. The counts
  // start afresh for b.src: only rst takes a word, so 96 - 1 = 95 are free, whatever a.src used. A
  // source that can't be opened still prints its start line first.
  const ProcessResult run = runNimtor(dir.path(), {"a.src", "b.src", "missing.src"});
  EXPECT_EQ(run.out, startLines("a.src", "a.hex") + kSummary + startLines("b.src", "b.hex") +
                         "line 2 error: wrong syntax\nFree memory: 95\nErrors: 1\n" +
                         startLines("missing.src", "missing.hex") + "Can't open src file!\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readBytes(dir / "a.lst"), assembleText(kProgram).list);
  EXPECT_EQ(readBytes(dir / "b.lst"), assembleText("rst\nfoo\n").list);
  const ProcessResult sourceFaults = runNimtor(dir.path(), {"a.src", "b.src"});
  EXPECT_EQ(sourceFaults.status, 1);
}

TEST(CommandLine, CHeaderForTheFirmware) {
  TempDir dir;
  // The segments stand out of name order on purpose. mux_clr of zeta is at address 0 and int of
  // alpha at 1, and the expected starts {0x01, 0x00, 0x5F} give engine 1 to alpha, so engines
  // don't follow the order in the source.
  writeBytes(dir / "c.src", ".segment zeta\nmux_clr\n.segment alpha\nint\n");
  const ProcessResult run =
      runNimtor(dir.path(), {"-q", "-w", "--emit=c", "-o", "my-show", "c.src"});
  EXPECT_EQ(run.status, 0);
  std::string zeros;
  // One row of eight words is written out below and these 11 rows of eight zeros follow it: 8 + 88
  // = 96, the whole program memory.
  for (int row = 0; row < 11; ++row) {
    zeros += "    0x0000";
    for (int i = 1; i < 8; ++i) zeros += ", 0x0000";
    zeros += ",\n";
  }
  // The dash of my-show can't stand in a C name, so it becomes an underscore in the guard, the
  // arrays and the macro, while the file name keeps it.
  EXPECT_EQ(
      readBytes(dir / "my-show.h"),
      "/* c.src: the program for the KX9016 LED engines, written by nimtor. */\n"
      "#ifndef MY_SHOW_H\n#define MY_SHOW_H\n\n#include <stdint.h>\n\n"
      "/* Program memory, address 00 first. */\n"
      "static const uint16_t my_show_program[96] = {\n"
      "    0x9D00, 0xC400, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,\n" +
          zeros +
          "};\n\n"
          "/* Start address of engines 1 to 3, as the binary file gives them: 0x5F where "
          "the\n   program has no segment for the engine. */\n"
          "static const uint8_t my_show_engine_start[3] = {0x01, 0x00, 0x5F};\n\n"
          "/* How many engines the program starts. */\n#define MY_SHOW_ENGINES 2\n\n#endif\n");
  // The header comes in addition to the usual files, not in their place.
  EXPECT_TRUE(fs::exists(dir / "my-show.bin"));
}

}  // namespace
}  // namespace nimtor::test
