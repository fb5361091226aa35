// nimtor-compose on real files: what it writes and prints, its exit status, and that a
// failed run writes nothing. The light is a single ramp of one level a tick, whose program
// is worked out by hand: mux_sel 1, a ramp of 255 one-tick steps (255/2048 s), end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

// The prelude is shell text placed before the command, which lets a test pipe a light into
// standard input.
ProcessResult runCompose(const fs::path& dir, const std::vector<std::string>& args, const std::string& prelude = "") {
  return runIn(dir, NIMTOR_COMPOSE_BINARY, args, prelude);
}

// Times are rounded to ticks of 1/2048 s: 0.1245 * 2048 = 254.976, so the end falls on tick 255.
// That makes 255 levels in 255 ticks, which a single ramp draws exactly.
constexpr std::string_view kRamp = "leds 1\n0 0\n0.1245 255\n";

// The program, the light's end 255 ticks plus a second checked after it.
std::string rampSource(std::string_view name) {
  // The name is the light's file name without its folder, or "standard input" for a piped light.
  // The ramp time is the rounded one, 255/2048 = 0.12451171875 s, not the 0.1245 s written in the
  // light. The heading names the allowed 2 levels, the default tolerance, and not the difference
  // found.
  return "; " + std::string(name) +
         ", composed by nimtor-compose " NIMTOR_VERSION
         "\n"
         "; 3 words of 96, at every tick from 0 to 1.1245 s within 2 levels of the light on the simulator\n"
         "\n"
         "; engine 1: LED 1, 3 words\n"
         ".segment engine1\n"
         "        mux_sel 1               ; 0.00 s: drive LED 1\n"
         "        ramp 0.12451171875, 255 ; 0.00 s: up to 255 in 0.1245 s\n"
         "        end                     ; 0.1245 s: stay at 255\n";
}

// An empty output means the source went to standard output, and the report then names no file. The
// last line says "exactly" because the largest difference found is 0, even though 2 levels are
// allowed.
std::string rampReport(std::string_view input, std::string_view output) {
  return std::string(input) + ": 3 words of 96" + (output.empty() ? "" : ", written to " + std::string(output)) +
         "\n"
         "engine 1: LED 1, 3 words\n"
         "checked on the simulator, every tick from 0 to 1.1245 s: the light exactly\n";
}

TEST(ComposeCommandLine, HelpAndVersion) {
  TempDir dir;
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const ProcessResult r = runCompose(dir.path(), {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nimtor-compose " NIMTOR_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const ProcessResult r = runCompose(dir.path(), {option});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the start of the text, so this checks the first line
    // and leaves the rest of the help free to change.
    EXPECT_EQ(r.out.rfind("Usage: nimtor-compose [options] LIGHT\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(ComposeCommandLine, WritesTheSourceBesideTheLight) {
  TempDir dir;
  fs::create_directory(dir / "lights");
  writeBytes(dir / "lights/ramp.light", kRamp);
  // The report repeats the path as given, folder included, and the source lands in the light's own
  // folder rather than the working one. Its heading has only the bare file name.
  const ProcessResult r = runCompose(dir.path(), {"lights/ramp.light"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, rampReport("lights/ramp.light", "lights/ramp.src"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readBytes(dir / "lights/ramp.src"), rampSource("ramp.light"));
  // What it wrote assembles without a warning.
  const ProcessResult assembled = runIn(dir.path(), NIMTOR_BINARY, {"-q", "lights/ramp.src"});
  EXPECT_EQ(assembled.status, 0);
  EXPECT_EQ(assembled.err, "");
}

TEST(ComposeCommandLine, OutputNamesQuietAndJson) {
  TempDir dir;
  writeBytes(dir / "ramp.light", kRamp);
  // The folder out doesn't exist yet, and the program reports that it can't write instead of
  // creating it. The create_directory below must therefore stay after this run.
  const ProcessResult named = runCompose(dir.path(), {"-o", "out/prog", "ramp.light"});
  EXPECT_EQ(named.status, 2);  // no such folder
  EXPECT_EQ(named.err, "nimtor-compose: cannot write out/prog.src\n");
  fs::create_directory(dir / "out");
  // -q drops the report but not the file: out/prog.src must still hold the full source.
  const ProcessResult written = runCompose(dir.path(), {"-q", "-o", "out/prog", "ramp.light"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readBytes(dir / "out/prog.src"), rampSource("ramp.light"));

  const ProcessResult toOutput = runCompose(dir.path(), {"-o", "-", "ramp.light"});
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.out, rampSource("ramp.light"));
  EXPECT_EQ(toOutput.err, rampReport("ramp.light", ""));  // the report leaves standard output to the source

  // The two dashes differ: the one after -o sends the source to standard output, the last one
  // reads the light from standard input. With no file name to use, the heading says "standard
  // input".
  const ProcessResult fromInput = runCompose(dir.path(), {"-o", "-", "-q", "-"}, "cat ramp.light |");
  EXPECT_EQ(fromInput.status, 0);
  EXPECT_EQ(fromInput.out, rampSource("standard input"));

  // JSON takes the place of the text report on standard output, and the source still goes to the
  // name derived from the light, ramp.src. The checked ticks are the 255 of the ramp plus 2048 for
  // the second after it: 2303.
  const ProcessResult json = runCompose(dir.path(), {"--json", "ramp.light"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "{\"input\":\"ramp.light\",\"output\":\"ramp.src\",\"tolerance\":2,\"words\":3,"
            "\"engines\":[{\"engine\":1,\"outputs\":[\"led1\"],\"words\":3}],\"largestDifference\":{\"levels\":0},"
            "\"checkedTicks\":2303,\"steep\":[],\"errors\":[]}\n");

  // 9 levels in 2 ticks (0.001 s is 2.048 ticks): steeper than a ramp, named in both reports.
  writeBytes(dir / "steep.light", "leds 2\n0 0\n0.001 9\n");
  const ProcessResult steep = runCompose(dir.path(), {"--json", "steep.light"});
  EXPECT_EQ(steep.status, 0);
  EXPECT_NE(steep.out.find(",\"steep\":[{\"outputs\":[\"led2\"],\"fromTick\":0,\"toTick\":2,\"levels\":9,\"line\":3}],"),
            std::string::npos)
      << steep.out;
  const ProcessResult text = runCompose(dir.path(), {"steep.light"});
  EXPECT_NE(text.out.find("steeper than a ramp: LED 2 from 0.00 to 0.001 s, 9 levels in 2 ticks (line 3): drawn with "
                          "set_pwm steps\n"),
            std::string::npos)
      << text.out;
}

// Faults of the light: its messages as compilers print them, status 1, nothing written.
TEST(ComposeCommandLine, AFaultyLightWritesNothing) {
  TempDir dir;
  writeBytes(dir / "bad.light", "leds 1 12\n0 0\n1 300\n");
  // bad.src is the name the output would get. Filling it first shows that a failed run neither
  // replaces nor empties an earlier result.
  writeBytes(dir / "bad.src", "kept");
  // Both faults must come out of one run, so reading goes on after the first. The columns count
  // from 1: "12" starts at column 8 of "leds 1 12", and "300" at column 3 of "1 300".
  const ProcessResult r = runCompose(dir.path(), {"bad.light"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "bad.light:1:8: error: unknown output \"12\": outputs are 1 to 9 and aux\n"
            "bad.light:3:3: error: level 300 out of range: 0 to 255\n");
  EXPECT_EQ(readBytes(dir / "bad.src"), "kept");

  // With --json the faults move to standard output and standard error stays empty, but the status
  // is still 1. The output is null because no file was written, and the quotes inside a message
  // are escaped.
  const ProcessResult json = runCompose(dir.path(), {"--json", "bad.light"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out,
            "{\"input\":\"bad.light\",\"output\":null,\"tolerance\":2,\"errors\":["
            "{\"line\":1,\"column\":8,\"message\":\"unknown output \\\"12\\\": outputs are 1 to 9 and aux\"},"
            "{\"line\":3,\"column\":3,\"message\":\"level 300 out of range: 0 to 255\"}]}\n");
  EXPECT_EQ(json.err, "");
}

// A light no program fits: status 1, the smallest size found and what to change.
TEST(ComposeCommandLine, ALightThatDoesNotFit) {
  TempDir dir;
  // Fifty stretches of 0.2 s at levels no two alike: a set_pwm and a wait each at least.
  std::string light = "leds 1\n0 0\n";
  // Each step writes two keyframes at the same time, the level that ends one stretch and the level
  // the next one jumps to. For i = 1 these are 5 and 97 at 0.2 s, for i = 2 they are 10 and 194 at
  // 0.4 s, so the light falls from 97 to 10 in between. At two words a stretch, 50 stretches need
  // at least 100 words, more than the 96 there are.
  for (int i = 1; i <= 50; ++i)
    light += std::to_string(0.2 * i) + " " + std::to_string(i * 5 % 256) + "\n" + std::to_string(0.2 * i) + " " +
             std::to_string((i * 97) % 256) + "\n";
  writeBytes(dir / "long.light", light);
  // Tolerance 0 asks for the exact light, which leaves no room to shorten the program by drawing
  // it roughly.
  const ProcessResult r = runCompose(dir.path(), {"--tolerance", "0", "long.light"});
  EXPECT_EQ(r.status, 1);
  // Only the text around the number of words is checked, so a better search that finds a shorter
  // program, still too long, doesn't break the test.
  EXPECT_EQ(r.err.rfind("long.light: error: no program within the tolerance fits: the shortest found needs ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find(" words of the 96 there are; a larger --tolerance (now 0)"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "long.src"));
}

TEST(ComposeCommandLine, BadCommandLines) {
  TempDir dir;
  fs::create_directory(dir / "lights");
  writeBytes(dir / "ramp.light", kRamp);
  writeBytes(dir / "run.csv", "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n0,1,0,0,0,0,0,0,0,0,0\n");
  // Unlike the args, err is the complete text expected on standard error, prefix and line end
  // included.
  struct Row {
    std::vector<std::string> args;
    std::string_view err;
  };
  // The rows rely on the files made above: ramp.light holds keyframes, run.csv levels, and lights
  // is a folder. Values are tried both as a separate word and after "=", and the message shows the
  // value alone. A period of 0.0001 s is about 0.2 ticks and would round to a loop of no length.
  // The last two rows are reading errors, not usage mistakes, so they lack the --help hint but
  // share status 2.
  const Row kRows[] = {
      {{}, "nimtor-compose: no light file (try --help)\n"},
      {{"ramp.light", "run.csv"}, "nimtor-compose: more than one light: ramp.light and run.csv (try --help)\n"},
      {{"--tolerence", "3", "ramp.light"},
       "nimtor-compose: unknown option --tolerence; did you mean --tolerance? (try --help)\n"},
      {{"--unti=2", "ramp.light"},
       "nimtor-compose: unknown option --unti=2; did you mean --until? (try --help)\n"},
      {{"ramp.light", "--tolerance"}, "nimtor-compose: option --tolerance needs a value (try --help)\n"},
      {{"--tolerance", "256", "ramp.light"},
       "nimtor-compose: --tolerance 256: not a whole number from 0 to 255 (try --help)\n"},
      {{"--tolerance=-1", "ramp.light"},
       "nimtor-compose: --tolerance -1: not a whole number from 0 to 255 (try --help)\n"},
      {{"--until", "2", "ramp.light"},
       "nimtor-compose: --until is for a levels file; ramp.light holds keyframes (try --help)\n"},
      {{"--until", "2ms", "run.csv"}, "nimtor-compose: --until 2ms: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--period", "0.0001", "run.csv"},
       "nimtor-compose: --period 0.0001: shorter than half a tick (1/4096 s) (try --help)\n"},
      {{"--until", "1", "--period", "1", "run.csv"},
       "nimtor-compose: --until and --period exclude each other: a loop lasts for ever (try --help)\n"},
      {{"-o", "-", "--json", "ramp.light"},
       "nimtor-compose: -o - and --json both write to standard output (try --help)\n"},
      {{"-"}, "nimtor-compose: a light read from standard input needs -o BASE (try --help)\n"},
      {{"missing.light"}, "nimtor-compose: cannot read missing.light: No such file or directory\n"},
      {{"lights"}, "nimtor-compose: cannot read lights: Is a directory\n"},
  };
  for (const Row& r : kRows) {
    // The first row has no arguments, and front() on an empty vector is undefined, hence the test
    // for empty.
    SCOPED_TRACE(r.args.empty() ? "" : r.args.front());
    const ProcessResult p = runCompose(dir.path(), r.args);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err, r.err);
    EXPECT_EQ(p.out, "");
  }
  // The light file itself is never written over.
  writeBytes(dir / "self.src", kRamp);
  // The output name replaces the light's extension with .src, which here gives the light's own
  // path. The run must refuse and leave the light as it was.
  const ProcessResult self = runCompose(dir.path(), {"self.src"});
  EXPECT_EQ(self.status, 2);
  EXPECT_EQ(self.err, "nimtor-compose: self.src is the light file; not written\n");
  EXPECT_EQ(readBytes(dir / "self.src"), kRamp);
}

// A levels file: exact by default, --until and --period shape the light.
TEST(ComposeCommandLine, LevelsFiles) {
  TempDir dir;
  // LED 2 at 9 for 96 ticks (3/64 s, one wait), then 0: a jump, a hold, a jump.
  writeBytes(dir / "run.csv",
             "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n"
             "0,0,9,0,0,0,0,0,0,0,0\n"
             "96,0,0,0,0,0,0,0,0,0,0\n");
  const ProcessResult r = runCompose(dir.path(), {"-q", "run.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string source = readBytes(dir / "run.src");
  // The space after the 2 ends the number, so a longer one that merely starts with 2 doesn't
  // match.
  EXPECT_NE(source.find("mux_sel 2 "), std::string::npos) << source;
  EXPECT_NE(source.find("5 words of 96"), std::string::npos) << source;  // mux_sel, set, wait, set, end

  // Until tick 50 only the first row counts: 9 for ever.
  const ProcessResult until = runCompose(dir.path(), {"-q", "--until", "0.0244140625", "-o", "held", "run.csv"});
  EXPECT_EQ(until.status, 0) << until.err;
  EXPECT_NE(readBytes(dir / "held.src").find("3 words of 96"), std::string::npos);  // mux_sel, set, end

  // As a loop of 192 ticks: 9 then 0, for ever.
  const ProcessResult loop = runCompose(dir.path(), {"--period", "0.09375", "-o", "loop", "run.csv"});
  EXPECT_EQ(loop.status, 0) << loop.err;
  EXPECT_NE(loop.out.find("every tick from 0 to 10.00 s: the light exactly"), std::string::npos) << loop.out;
  EXPECT_NE(readBytes(dir / "loop.src").find("branch 0, loop1"), std::string::npos);
}

}  // namespace
}  // namespace nimtor::test
