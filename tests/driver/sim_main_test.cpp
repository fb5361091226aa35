// nimtor-sim on real files: its options, the files it writes (or leaves alone), what it
// prints and its exit status. Every expected text is worked out by hand from the program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "asm/report.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

ProcessResult runSim(const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& prelude = "") {
  return runIn(dir, NIMTOR_SIM_BINARY, args, prelude);
}

constexpr std::string_view kCsvHeader = "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n";
constexpr std::string_view kEventsHeader = "tick,engine,event,address\n";

// LED 2 on for a quarter of a second (512 ticks), then an interrupt and the end.
constexpr std::string_view kPulse =
    ".segment main\n"
    "        mux_sel 2\n"    // 00 9D02
    "        set_pwm 255\n"  // 01 40FF
    "        wait 0.25\n"    // 02 6000
    "        int\n"          // 03 C400
    "        set_pwm 0\n"    // 04 4000
    "        end\n";         // 05 C000

const std::string kPulseCsv = std::string(kCsvHeader) +
                              "0,0,255,0,0,0,0,0,0,0,0\n"
                              "512,0,0,0,0,0,0,0,0,0,0\n";
const std::string kPulseEvents = std::string(kEventsHeader) +
                                 "512,1,interrupt,03\n"
                                 "512,1,end,05\n";
constexpr std::string_view kPulseTrace =
    "      tick eng addr word  statement                pwm  ra  rb  rc  rd\n"
    "         0   1   00 9D02  mux_sel 2                  0   0   0   0   0\n"
    "         0   1   01 40FF  set_pwm 255              255   0   0   0   0\n"
    "         0   1   02 6000  wait 0.25                255   0   0   0   0\n"
    "       512   1   03 C400  int                      255   0   0   0   0\n"
    "       512   1   04 4000  set_pwm 0                  0   0   0   0   0\n"
    "       512   1   05 C000  end                        0   0   0   0   0\n";
// With SOURCE_DATE_EPOCH=0. One engine: pc, pwm, ra and rb are M to P. After tick 0 the
// engine waits at 02; at tick 512 (250 000 000 000 ps) it has stopped at 05.
constexpr std::string_view kPulseVcd =
    "$date\n  1970-01-01 00:00:00 UTC\n$end\n"
    "$version\n  nimtor-sim " NIMTOR_VERSION
    "\n$end\n"
    "$comment\n  One tick of the LED engines (1/2048 s) is 488281250 ps.\n$end\n"
    "$timescale 1ps $end\n"
    "$scope module kx9016 $end\n"
    "$var wire 8 A led1 $end\n$var wire 8 B led2 $end\n$var wire 8 C led3 $end\n"
    "$var wire 8 D led4 $end\n$var wire 8 E led5 $end\n$var wire 8 F led6 $end\n"
    "$var wire 8 G led7 $end\n$var wire 8 H led8 $end\n$var wire 8 I led9 $end\n"
    "$var wire 8 J aux $end\n$var reg 8 K rc $end\n$var reg 8 L rd $end\n"
    "$scope module engine1 $end\n"
    "$var reg 8 M pc $end\n$var reg 8 N pwm $end\n$var reg 8 O ra $end\n$var reg 8 P rb $end\n"
    "$upscope $end\n$upscope $end\n$enddefinitions $end\n"
    "#0\n$dumpvars\n"
    "b0 A\nb11111111 B\nb0 C\nb0 D\nb0 E\nb0 F\nb0 G\nb0 H\nb0 I\nb0 J\nb0 K\nb0 L\n"
    "b10 M\nb11111111 N\nb0 O\nb0 P\n"
    "$end\n"
    "#250000000000\nb0 B\nb101 M\nb0 N\n";
// 72 columns of 0.25 s / 72; axis marks every 0.05 s at 6 + round(share × 73).
constexpr std::string_view kPulseView =
    "prog.src\n"
    "Brightness from 0 to 0.2500 s (a column is 0.0035 s; \" .:-=+*#%@\" is 0 to 255)\n"
    "\n"
    "LED 2 |@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@|\n"
    "      +--------------+-------------+--------------+-------------+--------------+\n"
    "      0              0.05          0.1            0.15          0.2            0.25 s\n"
    "\n"
    "Events\n"
    "      0.2500 s  engine 1  interrupt       at 03\n"
    "      0.2500 s  engine 1  end             at 05\n"
    "\n"
    "Engines\n"
    "  engine 1: stopped by end at 05, 0.2500 s\n"
    "Run: every engine stopped at 0.2500 s\n";

// A fresh directory holding kPulse as prog.src, prog.hex and prog.bin.
struct Fixture {
  TempDir dir;
  Assembly pulse = assembleText(kPulse);
  Fixture() {
    writeBytes(dir / "prog.src", kPulse);
    writeBytes(dir / "prog.hex", pulse.object);
    writeBytes(dir / "prog.bin", pulse.binary);
  }
};

TEST(SimCommandLine, HelpAndVersion) {
  TempDir dir;
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const ProcessResult r = runSim(dir.path(), {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nimtor-sim " NIMTOR_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const ProcessResult r = runSim(dir.path(), {option, "ignored.src"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: nimtor-sim [options] PROGRAM\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  --trigger-at T,...  "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(SimCommandLine, ShowsTheTerminalViewWhenNoFileIsAskedFor) {
  Fixture f;
  const ProcessResult r = runSim(f.dir.path(), {"prog.src"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPulseView);
  EXPECT_EQ(r.err, "");
  const ProcessResult both = runSim(f.dir.path(), {"--csv", "out.csv", "--view", "prog.src"});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, kPulseView);
  EXPECT_EQ(readBytes(f.dir / "out.csv"), kPulseCsv);
}

// Each format reaches its file with nothing on standard output, and standard output
// with `-`.
TEST(SimCommandLine, EachOutputReachesItsFileOrStandardOutput) {
  struct Row {
    std::string option;
    std::string expected;
  };
  const Row kRows[] = {
      {"--csv", kPulseCsv},
      {"--events", kPulseEvents},
      {"--trace", std::string(kPulseTrace)},
      {"--vcd", std::string(kPulseVcd)},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.option);
    Fixture f;
    writeBytes(f.dir / "out.txt", "an older file, replaced");
    const ProcessResult toFile =
        runSim(f.dir.path(), {row.option, "out.txt", "prog.hex"}, "SOURCE_DATE_EPOCH=0");
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(readBytes(f.dir / "out.txt"), row.expected);
    const ProcessResult toStandard =
        runSim(f.dir.path(), {row.option + "=-", "prog.hex"}, "SOURCE_DATE_EPOCH=0");
    EXPECT_EQ(toStandard.status, 0);
    EXPECT_EQ(toStandard.out, row.expected);
    EXPECT_EQ(toStandard.err, "");
  }
}

TEST(SimCommandLine, PictureReachesItsFileOrStandardOutput) {
  Fixture f;
  const ProcessResult toFile = runSim(f.dir.path(), {"--svg", "run.svg", "prog.src"});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  const std::string svg = readBytes(f.dir / "run.svg");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u) << svg;
  EXPECT_NE(svg.find("<title>prog.src</title>"), std::string::npos);
  EXPECT_NE(svg.find(">LED 2</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">LED 1</text>"), std::string::npos);  // never lit: no lane
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  const ProcessResult toStandard = runSim(f.dir.path(), {"--svg", "-", "prog.src"});
  EXPECT_EQ(toStandard.status, 0);
  EXPECT_EQ(toStandard.out, svg);
}

// LED 1 shows rd, then 7 after the first external trigger; the engine ends after the
// second. Words: mux_sel 1, set_pwm rd, trigger we, set_pwm 7, trigger we, end at 05.
constexpr std::string_view kTriggered =
    ".segment main\n"
    "        mux_sel 1\n"
    "        set_pwm rd\n"
    "        trigger we\n"
    "        set_pwm 7\n"
    "        trigger we\n"
    "        end\n";

TEST(SimCommandLine, SecondsRdAndTriggerTimes) {
  struct Row {
    std::vector<std::string> options;
    std::string csv;     // rows after the header
    std::string events;  // rows after the header
    int status;
  };
  const Row kRows[] = {
      // Nothing frees the engine: a deadlock at once, an error.
      {{}, "0,0,0,0,0,0,0,0,0,0,0\n", "0,0,deadlock,\n", 1},
      {{"--rd", "9"}, "0,9,0,0,0,0,0,0,0,0,0\n", "0,0,deadlock,\n", 1},
      {{"--rd=255", "--trigger-at", "0.5"},
       "0,255,0,0,0,0,0,0,0,0,0\n1024,7,0,0,0,0,0,0,0,0,0\n",
       "1024,0,deadlock,\n",
       1},
      {{"--trigger-at", "0.5,1"},
       "0,0,0,0,0,0,0,0,0,0,0\n1024,7,0,0,0,0,0,0,0,0,0\n",
       "2048,1,end,05\n",
       0},
      // Given out of order; 1e-3 s is 2.048 ticks, so tick 2.
      {{"--trigger-at", "1,1e-3"},
       "0,0,0,0,0,0,0,0,0,0,0\n2,7,0,0,0,0,0,0,0,0,0\n",
       "2048,1,end,05\n",
       0},
      // 1.5 ticks rounds up to tick 2; 1.49 ticks down to tick 1.
      {{"--trigger-at", "0.000732421875,0.00072753"},
       "0,0,0,0,0,0,0,0,0,0,0\n1,7,0,0,0,0,0,0,0,0,0\n",
       "2,1,end,05\n",
       0},
      // A trigger still due after the run: time runs out, no deadlock.
      {{"--trigger-at", "0.5,20"}, "0,0,0,0,0,0,0,0,0,0,0\n1024,7,0,0,0,0,0,0,0,0,0\n", "", 0},
      {{"--seconds", "0.49", "--trigger-at", "0.5,1"}, "0,0,0,0,0,0,0,0,0,0,0\n", "", 0},
      {{"--seconds=0.5", "--trigger-at", "0.5,1"},
       "0,0,0,0,0,0,0,0,0,0,0\n1024,7,0,0,0,0,0,0,0,0,0\n",
       "",
       0},
      // Tick 0 alone; the second trigger is still due, so no deadlock.
      {{"--seconds", "0", "--trigger-at", "0,0.5"}, "0,7,0,0,0,0,0,0,0,0,0\n", "", 0},
      // Times as a program writes them, with the unit.
      {{"--seconds", "0.5s", "--trigger-at", "0.5s,1s"},
       "0,0,0,0,0,0,0,0,0,0,0\n1024,7,0,0,0,0,0,0,0,0,0\n",
       "",
       0},
  };
  TempDir dir;
  writeBytes(dir / "prog.src", kTriggered);
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::PrintToString(row.options));
    std::vector<std::string> args = row.options;
    for (const char* arg : {"--csv", "c.csv", "--events", "e.csv", "prog.src"}) args.push_back(arg);
    const ProcessResult r = runSim(dir.path(), args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(dir / "c.csv"), std::string(kCsvHeader) + row.csv);
    EXPECT_EQ(readBytes(dir / "e.csv"), std::string(kEventsHeader) + row.events);
  }
}

// Segments whose names sort in another order than the source's: engine 1 runs alpha,
// engine 2 mid, engine 3 zeta. Engines 1 and 3 both drive LED 1, and the lower number
// shows until engine 1 lets go at tick 1.
constexpr std::string_view kThreeSegments =
    ".segment zeta\n"
    "        mux_sel 1\n"   // 00
    "        set_pwm 30\n"  // 01
    "        wait 0.001\n"  // 02, 2 ticks
    "        end r\n"       // 03
    ".segment alpha\n"
    "        mux_sel 1\n"    // 04
    "        set_pwm 10\n"   // 05
    "        wait 0.0005\n"  // 06, 1 tick
    "        mux_clr\n"      // 07
    "        end\n"          // 08
    ".segment mid\n"
    "        mux_sel 2\n"   // 09
    "        set_pwm 20\n"  // 0A
    "        int\n"         // 0B
    "        end\n";        // 0C

TEST(SimCommandLine, SourceObjectAndBinaryFileRunAlike) {
  TempDir dir;
  const Assembly a = assembleText(kThreeSegments);
  ASSERT_EQ(a.errorCount, 0) << a.console;
  writeBytes(dir / "prog.src", kThreeSegments);
  writeBytes(dir / "prog.hex", a.object);
  writeBytes(dir / "prog.bin", a.binary);
  writeBytes(dir / "bin.hex", a.binary);  // the content decides, not the name
  const std::string csv = std::string(kCsvHeader) +
                          "0,10,20,0,0,0,0,0,0,0,0\n"
                          "1,30,20,0,0,0,0,0,0,0,0\n"
                          "2,0,20,0,0,0,0,0,0,0,0\n";
  const std::string events = std::string(kEventsHeader) +
                             "0,2,interrupt,0B\n"
                             "0,2,end,0C\n"
                             "1,1,end,08\n"
                             "2,3,end,03\n";
  for (const char* program : {"prog.src", "prog.hex", "prog.bin", "bin.hex"}) {
    SCOPED_TRACE(program);
    const ProcessResult r =
        runSim(dir.path(), {"-w", "--csv", "c.csv", "--events", "e.csv", program});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(dir / "c.csv"), csv);
    EXPECT_EQ(readBytes(dir / "e.csv"), events);
  }
  const ProcessResult piped = runSim(dir.path(), {"-w", "--events", "-", "-"}, "cat prog.src |");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, events);
}

TEST(SimCommandLine, ErrorEventsExitWithOne) {
  TempDir dir;
  writeBytes(dir / "prog.src", ".segment main\n        mux_sel 1\n        dw 0FFFFh\n");
  const ProcessResult r = runSim(dir.path(), {"--events", "-", "prog.src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kEventsHeader) + "0,1,no-instruction,01\n");
  EXPECT_EQ(r.err, "");
}

// A source nimtor would fail is not run: its console lines go to standard error.
TEST(SimCommandLine, SourceWithErrorsIsNotRun) {
  TempDir dir;
  writeBytes(dir / "bad.src", ".segment main\nbogus\nend\n");
  writeBytes(dir / "big.src", "ds 96\n.segment x\nend\n");
  writeBytes(dir / "old.csv", "keep me");
  const auto before = snapshot(dir.path());
  const ProcessResult bad = runSim(dir.path(), {"--csv", "old.csv", "bad.src"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "line 2 error: wrong syntax\n"
            "Free memory: 95\n"
            "Errors: 1\n"
            "nimtor-sim: bad.src: not run: the source has errors\n");
  const ProcessResult big = runSim(dir.path(), {"--csv", "old.csv", "big.src"});
  EXPECT_EQ(big.status, 1);
  EXPECT_EQ(big.out, "");
  constexpr std::string_view kBigEnd =
      "Not enough memory\n"
      "Errors: 0\n"
      "nimtor-sim: big.src: not run: the program needs more than 96 words\n";
  ASSERT_GE(big.err.size(), kBigEnd.size());
  EXPECT_EQ(big.err.substr(big.err.size() - kBigEnd.size()), kBigEnd) << big.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

// The assembler's warnings for a source come on standard error, as nimtor prints them,
// unless -w; the program still runs.
TEST(SimCommandLine, WarningsOfASource) {
  TempDir dir;
  writeBytes(dir / "prog.src", ".segment main\n        ld rd, 5\n        end\n");
  const ProcessResult r = runSim(dir.path(), {"--events", "-", "prog.src"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kEventsHeader) + "0,1,end,01\n");
  EXPECT_FALSE(r.err.empty());
  expectOnlyWarnings(r.err, "prog.src");
  const ProcessResult quiet = runSim(dir.path(), {"-w", "--events", "-", "prog.src"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, r.out);
  EXPECT_EQ(quiet.err, "");
}

// A source's report options mean what they mean to nimtor, through the same code:
// --diagnostics=gnu prints the errors as nimtor does, -Werror refuses a source with
// warnings as one with errors. Nothing is run or written for a refused source.
TEST(SimCommandLine, SourceReportOptionsAsNimtorHasThem) {
  TempDir dir;
  writeBytes(dir / "bad.src", ".segment main\nbogus\nend\n");
  writeBytes(dir / "warned.src", ".segment main\n        ld rd, 5\n        end\n");
  const ProcessResult gnu = runNimtor(dir.path(), {"-q", "--diagnostics=gnu", "bad.src"});
  ASSERT_NE(gnu.err.find("bad.src:2:1: error: wrong syntax"), std::string::npos) << gnu.err;
  const ProcessResult warnings = runNimtor(dir.path(), {"-q", "warned.src"});
  ASSERT_FALSE(warnings.err.empty());
  for (const char* ext : {".hex", ".lst", ".bin"}) {
    fs::remove(dir / (std::string("bad") + ext));
    fs::remove(dir / (std::string("warned") + ext));
  }
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Row kRows[] = {
      {{"--diagnostics=gnu", "bad.src"},
       1,
       "",
       gnu.err + "Free memory: 95\nErrors: 1\nnimtor-sim: bad.src: not run: the source has "
                 "errors\n"},
      {{"--diagnostics", "gnu", "warned.src"}, 0, "", warnings.err},
      {{"-Werror", "warned.src"},
       1,
       "",
       warnings.err + "Free memory: 94\nErrors: 0\nnimtor-sim: warned.src: not run: warnings "
                      "treated as errors\n"},
      {{"--warnings-as-errors", "-w", "--events", "-", "warned.src"},
       0,
       std::string(kEventsHeader) + "0,1,end,01\n",
       ""},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    const auto before = snapshot(dir.path());
    std::vector<std::string> args = {"--csv", "c.csv"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const ProcessResult run = runSim(dir.path(), args);
    EXPECT_EQ(run.status, r.status);
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, r.err);
    if (r.status == 1) {
      EXPECT_EQ(snapshot(dir.path()), before);
    }
    fs::remove(dir / "c.csv");
  }
}

// --json: one document on standard output instead of the terminal view, with nimtor's
// document for a source (byte for byte) and the run's summary; a source that is not run
// has a null run, a program file a null assembly.
TEST(SimCommandLine, JsonDocument) {
  Fixture f;
  writeBytes(f.dir / "bad.src", ".segment main\nbogus\nend\n");
  const auto assemblyOf = [&](const std::string& source) {
    const ProcessResult nimtor = runNimtor(f.dir.path(), {"--json", source});
    EXPECT_EQ(nimtor.out.back(), '\n');
    return nimtor.out.substr(0, nimtor.out.size() - 1);
  };
  const std::string pulse = assemblyOf("prog.src");
  const std::string bad = assemblyOf("bad.src");
  writeBytes(f.dir / "prog.hex", f.pulse.object);  // as it was before nimtor ran
  const std::string kRun =
      "{\"lastTick\":512,\"end\":\"every engine stopped at 0.2500 s\",\"errors\":false,"
      "\"engines\":[{\"ending\":\"stopped by end at 05\",\"tick\":512}],\"events\":["
      "{\"tick\":512,\"engine\":1,\"event\":\"interrupt\",\"error\":false,\"address\":\"03\"},\n"
      "{\"tick\":512,\"engine\":1,\"event\":\"end\",\"error\":false,\"address\":\"05\"}],"
      "\"eventCount\":2,\"cutAt\":null}";
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Row kRows[] = {
      {{"--json", "prog.src"}, 0, "{\"assembly\":" + pulse + ",\"run\":" + kRun + "}\n", ""},
      {{"--json", "prog.hex"}, 0, "{\"assembly\":null,\"run\":" + kRun + "}\n", ""},
      // The files are written as without --json.
      {{"--json", "--csv", "c.csv", "prog.src"},
       0,
       "{\"assembly\":" + pulse + ",\"run\":" + kRun + "}\n",
       ""},
      {{"--json", "bad.src"},
       1,
       "{\"assembly\":" + bad + ",\"run\":null}\n",
       "nimtor-sim: bad.src: not run: the source has errors\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    const ProcessResult run = runSim(f.dir.path(), r.args);
    EXPECT_EQ(run.status, r.status);
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, r.err);
  }
  EXPECT_EQ(readBytes(f.dir / "c.csv"), kPulseCsv);
}

// Every failure: one line on standard error, exit status 2, nothing on standard output,
// and no file created or changed.
TEST(SimCommandLine, FailuresLeaveEveryFileAlone) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  const Row kRows[] = {
      {{}, "nimtor-sim: no program file (try --help)\n"},
      {{"-x", "prog.src"}, "nimtor-sim: unknown option -x (try --help)\n"},
      {{"--second", "2", "prog.src"},
       "nimtor-sim: unknown option --second; did you mean --seconds? (try --help)\n"},
      {{"--evnts=e.csv", "prog.src"},
       "nimtor-sim: unknown option --evnts=e.csv; did you mean --events? (try --help)\n"},
      {{"--csv"}, "nimtor-sim: option --csv needs a value (try --help)\n"},
      {{"--csv=", "prog.src"}, "nimtor-sim: option --csv needs a file name (try --help)\n"},
      {{"prog.src", "prog.hex"}, "nimtor-sim: more than one program file (try --help)\n"},
      {{"--seconds", "1", "--seconds", "2", "prog.src"},
       "nimtor-sim: option --seconds given twice (try --help)\n"},
      {{"--csv", "a", "--csv", "b", "prog.src"},
       "nimtor-sim: option --csv given twice (try --help)\n"},
      {{"--seconds", "-1", "prog.src"},
       "nimtor-sim: --seconds -1: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "1000001", "prog.src"},
       "nimtor-sim: --seconds 1000001: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "inf", "prog.src"},
       "nimtor-sim: --seconds inf: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "0x10", "prog.src"},
       "nimtor-sim: --seconds 0x10: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "1e", "prog.src"},
       "nimtor-sim: --seconds 1e: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--rd", "256", "prog.src"},
       "nimtor-sim: --rd 256: not a whole number from 0 to 255 (try --help)\n"},
      {{"--rd", "-1", "prog.src"},
       "nimtor-sim: --rd -1: not a whole number from 0 to 255 (try --help)\n"},
      {{"--rd", "0FFh", "prog.src"},
       "nimtor-sim: --rd 0FFh: not a whole number from 0 to 255 (try --help)\n"},
      {{"--trigger-at", "1,,2", "prog.src"},
       "nimtor-sim: --trigger-at 1,,2: \"\" is not a time from 0 to 1000000 seconds "
       "(try --help)\n"},
      {{"--trigger-at", "1,-2", "prog.src"},
       "nimtor-sim: --trigger-at 1,-2: \"-2\" is not a time from 0 to 1000000 seconds "
       "(try --help)\n"},
      // The unit s may follow a time; nothing else may.
      {{"--seconds", "1ss", "prog.src"},
       "nimtor-sim: --seconds 1ss: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "s", "prog.src"},
       "nimtor-sim: --seconds s: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--seconds", "1 s", "prog.src"},
       "nimtor-sim: --seconds 1 s: not a time from 0 to 1000000 seconds (try --help)\n"},
      {{"--trigger-at", "1s,2ms", "prog.src"},
       "nimtor-sim: --trigger-at 1s,2ms: \"2ms\" is not a time from 0 to 1000000 seconds "
       "(try --help)\n"},
      {{"--diagnostics=xml", "prog.src"},
       "nimtor-sim: --diagnostics xml: the one format is gnu (try --help)\n"},
      {{"--csv", "-", "--events", "-", "prog.src"},
       "nimtor-sim: --csv and --events both go to standard output; only one can\n"},
      {{"--svg", "-", "--view", "prog.src"},
       "nimtor-sim: --view and --svg - both go to standard output\n"},
      {{"--json", "--view", "prog.src"},
       "nimtor-sim: --view and --json both go to standard output\n"},
      {{"--json", "--events", "-", "prog.src"},
       "nimtor-sim: --json and --events - both go to standard output\n"},
      // A link to a file not there yet leads where that file will be.
      {{"--csv", "new.csv", "--vcd", "dangling.vcd", "prog.src"},
       "nimtor-sim: --csv and --vcd name the same file dangling.vcd\n"},
      {{"--events", "link.hex", "prog.hex"},
       "nimtor-sim: link.hex is the program file; not written\n"},
      {{"--csv", "a.csv", "--trace", "./a.csv", "prog.src"},
       "nimtor-sim: --csv and --trace name the same file ./a.csv\n"},
      {{"--events", "./prog.hex", "prog.hex"},
       "nimtor-sim: ./prog.hex is the program file; not written\n"},
      {{"missing.hex"}, "nimtor-sim: cannot read missing.hex: No such file or directory\n"},
      {{"sub"}, "nimtor-sim: cannot read sub: Is a directory\n"},
      {{"short.hex"}, "nimtor-sim: short.hex: truncated object file: 2 of 12 image rows\n"},
      {{"short.bin"}, "nimtor-sim: short.bin: truncated binary file: 3 of 99 lines\n"},
      {{"word.bin"}, "nimtor-sim: word.bin: line 5: not a word of 16 binary digits\n"},
      {{"segment.hex"},
       "nimtor-sim: segment.hex: line 14: not a segment line (\"@ address name\")\n"},
      // An output that cannot be written: no other output is written either.
      {{"--events", "old.csv", "--csv", "sub", "prog.src"},
       "nimtor-sim: cannot write sub: Is a directory\n"},
      {{"--events", "old.csv", "--vcd", "nowhere/run.vcd", "prog.src"},
       "nimtor-sim: cannot write nowhere/run.vcd: No such file or directory\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.err);
    Fixture f;
    std::string word = f.pulse.binary;
    std::size_t line5 = 0;
    for (int line = 1; line < 5; ++line) line5 = word.find('\n', line5) + 1;
    word[line5] = '2';  // the second word
    writeBytes(f.dir / "short.hex", f.pulse.object.substr(0, 120));
    writeBytes(f.dir / "short.bin", f.pulse.binary.substr(0, 30));
    writeBytes(f.dir / "word.bin", word);
    writeBytes(f.dir / "segment.hex", f.pulse.object + "main\r\n");
    writeBytes(f.dir / "old.csv", "keep me");
    fs::create_directory(f.dir / "sub");
    fs::create_symlink("new.csv", f.dir / "dangling.vcd");
    fs::create_symlink("prog.hex", f.dir / "link.hex");
    const auto before = snapshot(f.dir.path());
    const ProcessResult r = runSim(f.dir.path(), row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(f.dir.path()), before);
  }
}

// A link is followed, not replaced; a pipe is written in place, not replaced by a file.
TEST(SimCommandLine, WritesThroughLinksAndIntoPipes) {
  Fixture f;
  writeBytes(f.dir / "real.csv", "old");
  fs::create_symlink("real.csv", f.dir / "link.csv");
  const ProcessResult linked = runSim(f.dir.path(), {"--csv", "link.csv", "prog.src"});
  EXPECT_EQ(linked.status, 0);
  EXPECT_TRUE(fs::is_symlink(f.dir / "link.csv"));
  EXPECT_EQ(readBytes(f.dir / "real.csv"), kPulseCsv);
  // Also when the file it names is not there yet.
  fs::create_symlink("made.csv", f.dir / "dangling.csv");
  const ProcessResult dangling = runSim(f.dir.path(), {"--csv", "dangling.csv", "prog.src"});
  EXPECT_EQ(dangling.status, 0);
  EXPECT_TRUE(fs::is_symlink(f.dir / "dangling.csv"));
  EXPECT_EQ(readBytes(f.dir / "made.csv"), kPulseCsv);
#ifndef _WIN32
  const ProcessResult piped =
      runSim(f.dir.path(), {"--events", "pipe", "prog.src"},
             "mkfifo pipe && { timeout 10 cat pipe > got 2>&1 < /dev/null & } &&");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(fs::status(f.dir / "pipe").type(), fs::file_type::fifo);
  // The reader ends once the writer has closed the pipe (or after 10 s when none came).
  for (int i = 0; i < 100 && readBytes(f.dir / "got") != kPulseEvents; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(readBytes(f.dir / "got"), kPulseEvents);
#endif
}

}  // namespace
}  // namespace nimtor::test
