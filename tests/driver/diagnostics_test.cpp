// Warnings, diagnostics for editors and the command line, through the real binary. The
// console lines and files of a plain run are the golden tests' matter; here is what the
// options and standard error add.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// Runs the real nimtor binary on small sources and checks what it says on standard error and
// standard output, how it exits and which files it leaves. Each test makes its own TempDir, writes
// a source there, starts the program in that directory and reads the files back afterwards, so no
// state passes from one test to another. Sources are named without a directory, and that name
// comes back in the messages, so the written file, the argument and the expected text must agree.
// Tests that compare whole console output or files mostly take the expected side from assembleText
// on the same source; exact diagnostics are spelled out as text.
struct WarningRow {
  std::string_view name;
  // Written to p.src byte for byte. A string_view made from a plain literal ends at the first NUL,
  // so the row with NUL bytes needs the sv suffix to keep the rest of its text.
  std::string_view source;
  std::string_view warnings;  // standard error of `nimtor -q p.src`
};

// Each warning with the source line and the caret under the token it names.
TEST(Warnings, EachWithItsPlaceAndText) {
  using namespace std::string_view_literals;
  // clang-format off
  constexpr WarningRow kRows[] = {
      {"a time off by more than 5 %",
       "ramp 0.1, 255\nwait 0.3\nwait 0.02\n",
       "p.src:1:6: warning: ramp 0.1, 255 runs 0.1245 s: steps of 1/2048 s; 255 steps never take less than 0.12451171875 s, and 0.1 s holds at most 204 (ramp 0.1, 204)\n"
       "ramp 0.1, 255\n"
       "     ^~~\n"
       "p.src:3:6: warning: wait 0.02 runs 0.01562 s: steps of 1/64 s; the nearest times it runs exactly are 0.015625 s and 0.03125 s\n"
       "wait 0.02\n"
       "     ^~~~\n"
      },
      {"a wait that is rst",
       "wait 0.0001\n",
       "p.src:1:6: warning: wait 0.0001 assembles to 0000, which the engine runs as rst: a jump back to the start of its segment; the shortest time that is no rst is 0.00048828125 s\n"
       "wait 0.0001\n"
       "     ^~~~~~\n"
      },
      {"no time at all",
       "wait x\n",
       "p.src:1:6: warning: \"x\" is no time: wait assembles to 0000, which the engine runs as rst\n"
       "wait x\n"
       "     ^\n"
      },
      {"a ramp with steps of 0 s",
       "ramp 0.001, 100\n",
       "p.src:1:6: warning: ramp 0.001, 100 has steps of 0 s: its 100 steps all happen at once; 100 steps never take less than 0.048828125 s, and 0.001 s holds at most 2 (ramp 0.001, 2)\n"
       "ramp 0.001, 100\n"
       "     ^~~~~\n"
      },
      {"0x80",
       "ld ra, 0x80\n",
       "p.src:1:8: warning: \"0x80\" reads as 0: the language writes hexadecimal numbers with an h, as 80h\n"
       "ld ra, 0x80\n"
       "       ^~~~\n"
      },
      // What the statement then does and the digits it leaves follow from the one warning.
      {"a comma in a number",
       "wait 0,25\nramp 0,5, 100\n",
       "p.src:1:6: warning: \"0,25\" is two operands: the comma separates them; a fraction is written 0.25\n"
       "wait 0,25\n"
       "     ^\n"
       "p.src:2:6: warning: \"0,5\" is two operands: the comma separates them; a fraction is written 0.5\n"
       "ramp 0,5, 100\n"
       "     ^\n"
      },
      {"a B in a number that looks hexadecimal",
       "dw 0BEEFh\ndw 101bx\n",
       "p.src:1:4: warning: \"0BEEFh\" reads as 0: the B makes it the binary number 0 and \"EEFh\" is ignored; the hexadecimal 0BEEF is written 48879 in decimal\n"
       "dw 0BEEFh\n"
       "   ^~~~~~\n"
       "p.src:2:4: warning: \"101bx\" reads as 5: the b makes it the binary number 101 and \"x\" is ignored\n"
       "dw 101bx\n"
       "   ^~~~~\n"
      },
      {"text after a number",
       "set_pwm 10x\nramp 0.1s, 3\n",
       "p.src:1:9: warning: \"10x\" reads as 10: \"x\" is ignored\n"
       "set_pwm 10x\n"
       "        ^~~\n"
       "p.src:2:6: warning: \"0.1s\" reads as 0.1: \"s\" is ignored\n"
       "ramp 0.1s, 3\n"
       "     ^~~~\n"
       "p.src:2:6: warning: ramp 0.1s, 3 runs 0.09375 s: steps of 1/64 s; the nearest times 3 steps run exactly are 0.09375 s and 0.140625 s\n"
       "ramp 0.1s, 3\n"
       "     ^~~~\n"
      },
      {"operands not read",
       "dw 1, 2, 4\ndw 1 ; fine\nrst 5\nrst ; fine\nend i, r, x\n",
       "p.src:1:7: warning: \"2, 4\" is not read: the statement is dw n; a comment starts with ;\n"
       "dw 1, 2, 4\n"
       "      ^\n"
       "p.src:3:5: warning: \"5\" is not read: the statement is rst; a comment starts with ;\n"
       "rst 5\n"
       "    ^\n"
       "p.src:5:11: warning: \"x\" is not read: the statement is end [i] [r]; a comment starts with ;\n"
       "end i, r, x\n"
       "          ^\n"
      },
      {"a comment read as an operand",
       "branch 3 ; again\ntrigger ; s1\nend ; fine\n.segment ; name\nend\n",
       "p.src:1:10: warning: \";\" is read as an operand of branch, not as a comment: a comment comes after all of a statement's operands\n"
       "branch 3 ; again\n"
       "         ^\n"
       "p.src:2:9: warning: \";\" is read as an operand of trigger, not as a comment: a comment comes after all of a statement's operands\n"
       "trigger ; s1\n"
       "        ^\n"
       "p.src:4:10: warning: \";\" is the segment's name here, not the start of a comment\n"
       ".segment ; name\n"
       "         ^\n"
      },
      {"writes of rd",
       "ld rd, 24\nadd rd, 1\nsub rd, ra, rb\nadd rd, 10\nld rc, 24\n",
       "p.src:1:1: warning: ld rd, 24 gives the word 9C18, which the engine runs as mux_map_start 18h: rd cannot be written with ld, add or sub\n"
       "ld rd, 24\n"
       "^~\n"
       "p.src:2:1: warning: add rd, 1 gives the word 9D01, which the engine runs as mux_sel 1: rd cannot be written with ld, add or sub\n"
       "add rd, 1\n"
       "^~~\n"
       "p.src:3:1: warning: sub rd, ra, rb gives the word 9F11, which the engine runs as mux_ld_addr 11h: rd cannot be written with ld, add or sub\n"
       "sub rd, ra, rb\n"
       "^~~\n"
      },
      {"a label defined twice",
       "a: rst\nA: int\n",
       "p.src:2:1: warning: label \"A\" is defined again: the first definition, at 00, counts\n"
       "A: int\n"
       "^\n"
      },
      {"four segments out of name order",
       ".segment d\nrst\n.segment c\nrst\n.segment b\nrst\n.segment a\nrst\n",
       "p.src:1:10: warning: segment \"d\" is the 1st in the source but the 4th by name, and engine k runs the k-th by name (\"a\", \"b\", \"c\")\n"
       ".segment d\n"
       "         ^\n"
       "p.src:1:10: warning: segment \"d\" is the 4th by name: the program files keep three, so no engine runs it\n"
       ".segment d\n"
       "         ^\n"
      },
      {"a branch to another segment",
       ".segment one\nstart: rst\n.segment two\nbranch 1, start\nbranch 1, next\nbranch 1, here\nhere: rst\n.segment three\nnext: rst\n",
       "p.src:3:10: warning: segment \"two\" is the 2nd in the source but the 3rd by name, and engine k runs the k-th by name (\"one\", \"three\", \"two\")\n"
       ".segment two\n"
       "         ^~~\n"
       "p.src:4:11: warning: \"start\" (00) lies before the segment of this branch, which counts its target from the segment's start (01)\n"
       "branch 1, start\n"
       "          ^~~~~\n"
       "p.src:5:11: warning: \"next\" (05) lies after the segment of this branch, which counts its target from the segment's start (01)\n"
       "branch 1, next\n"
       "          ^~~~\n"
      },
      {"an address cut to 7 bits",
       "low: rst\nds 130\nfar: rst\nmux_ld_start far\nmux_ld_start low\n",
       "p.src:2:1: warning: the program needs 134 words, 38 more than the 96 of program memory: the words from 60 on are left out of the program files\n"
       "ds 130\n"
       "^~\n"
       "p.src:4:14: warning: \"far\" is at 83h, which mux_ld_start cuts to 7 bits: 03h\n"
       "mux_ld_start far\n"
       "             ^~~\n"
      },
      {"a byte order mark",
       "\xEF""\xBB""\xBF""rst\n",
       "p.src:1:1: warning: the source starts with a UTF-8 byte order mark, which is read as part of the first line's first token\n"
       "\xEF""\xBB""\xBF""rst\n"
       "^\n"
      },
      {"a statement lost to its label",
       "loop:int\nfine: int\nnote:;x\n",
       "p.src:1:6: warning: the statement \"int\" is lost: \"loop:int\" is one token, read as the label \"loop\" alone; put a space after the colon, as loop: int\n"
       "loop:int\n"
       "     ^~~\n"
      },
      {"a trigger selector that selects nothing",
       "trigger W1, s2\ntrigger w\ntrigger w1, s2\n",
       "p.src:1:9: warning: \"W1\" selects nothing: a selector starts with w (wait for) or s (send to), in lower case, and holds 1, 2, 3 or e\n"
       "trigger W1, s2\n"
       "        ^~\n"
       "p.src:2:9: warning: \"w\" selects nothing: a selector starts with w (wait for) or s (send to), in lower case, and holds 1, 2, 3 or e\n"
       "trigger w\n"
       "        ^\n"
      },
      {"a segment at 5F",
       ".segment a\nend\nds 94\n.segment z\nend\n",
       "p.src:4:10: warning: segment \"z\" starts at 5F, which the binary file also writes for no segment: loaded from the .bin, engine 2 never runs, while from the .hex it runs from 5F; start the segment before 5F\n"
       ".segment z\n"
       "         ^\n"
      },
      {"an engine that runs into the next segment",
       ".segment a\ntop: set_pwm 10\nbranch 3, top\n.segment b\nend\n",
       "p.src:3:1: warning: engine 1 can run past the end of segment \"a\": after this statement it goes on at 02, the start of segment \"b\"; end the segment with end or rst, or branch back\n"
       "branch 3, top\n"
       "^~~~~~\n"
      },
      {"an engine that runs past the program",
       ".segment a\nset_pwm 10\n",
       "p.src:2:1: warning: engine 1 can run past the end of segment \"a\": after this statement it goes on at 01, past the end of the program, where no statement wrote a word and 0000 runs as rst; end the segment with end or rst, or branch back\n"
       "set_pwm 10\n"
       "^~~~~~~\n"
      },
      {"an empty source",
       "",
       "p.src:1:1: warning: the source is empty: the program has no word and no segment, so no engine runs\n"
       "\n"
       "^\n"
      },
      {"a source of comments",
       "; nothing yet\n\n",
       "p.src:1:1: warning: the source holds no statement, only comments and empty lines: the program has no word and no segment, so no engine runs\n"
       "; nothing yet\n"
       "^\n"
      },
      {"NUL bytes",
       "rst\nint ; \0x\0\n"sv,
       "p.src:2:7: warning: the source holds 2 NUL bytes (the first one here), each read as an ordinary character of the token it stands in: save the source as ASCII or UTF-8 text (UTF-16 puts a NUL in most characters)\n"
       "int ; ?x?\n"
       "      ^\n"
      },
      // The error says it; the label it leaves unread is no news.
      {"operands after an error",
       "branch 70, top\ntop: end\n",
       ""
      },
      // Columns and carets count characters; a tab stays a tab so the caret lines up.
      {"characters, not bytes",
       "\xC3\xA9:\tld rd, 24\n",
       "p.src:1:4: warning: ld rd, 24 gives the word 9C18, which the engine runs as mux_map_start 18h: rd cannot be written with ld, add or sub\n"
       "\xC3\xA9:\tld rd, 24\n"
       "  \t^~\n"
      },
      {"a program over 96 words",
       "ds 95\nrst\nint\nrst\n",
       "p.src:3:1: warning: the program needs 98 words, 2 more than the 96 of program memory: the words from 60 on are left out of the program files\n"
       "int\n"
       "^~~\n"
      },
  };
  // clang-format on
  for (const WarningRow& r : kRows) {
    // A failed EXPECT does not end the loop, so the trace is what tells which row a failure
    // belongs to.
    SCOPED_TRACE(r.name);
    // A new directory for each row, so a p.lst left by an earlier row can never pass for this
    // one's.
    TempDir dir;
    writeBytes(dir / "p.src", r.source);
    const ProcessResult run = runNimtor(dir.path(), {"-q", "p.src"});
    // Compared as a whole, not searched: an extra warning, a missing one or two in another order
    // fails the row, as does a caret one column off.
    EXPECT_EQ(run.err, r.warnings);
    // -w leaves standard error to the file faults, and changes nothing else.
    const std::string lst = readBytes(dir / "p.lst");
    // This run writes p.lst again, which is why the first list is read before it; read later, the
    // last check would hold the file against itself.
    const ProcessResult quiet = runNimtor(dir.path(), {"-q", "-w", "p.src"});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, run.out);
    // Held against the first run and not against 0, as not every row is a source without errors:
    // branch 70 is over the limit of 63 loops and ends the run with status 1.
    EXPECT_EQ(quiet.status, run.status);
    EXPECT_EQ(readBytes(dir / "p.lst"), lst);
  }
}

// A plain run keeps its console lines and files whatever it warns about.
TEST(Warnings, LeaveTheConsoleAndTheFilesAsTheyWere) {
  // Two lines that warn and one that fails: 24 is 18h, hence the word 9C18, wait 0 gives 0000, and
  // foo is no statement.
  constexpr std::string_view kSource = "ld rd, 24\nwait 0\nfoo\n";
  TempDir dir;
  writeBytes(dir / "p.src", kSource);
  const ProcessResult run = runNimtor(dir.path(), {"p.src"});
  // Console and files are taken from assembleText instead of fixed text, so the test says only
  // that the binary agrees with it while warnings are being written.
  const Assembly a = assembleText(kSource);
  EXPECT_EQ(run.out, startLines("p.src", "p.hex") + a.console);
  EXPECT_EQ(readBytes(dir / "p.lst"), a.list);
  EXPECT_EQ(readBytes(dir / "p.hex"), a.object);
  EXPECT_EQ(readBytes(dir / "p.bin"), a.binary);
  // The 1 comes from foo. Warnings alone leave the status at 0, as the first row of
  // AsErrorsFailTheRun shows.
  EXPECT_EQ(run.status, 1);
  // Only the start of each warning is looked for, since the table above already pins full texts.
  // The columns differ because the first names the statement, at column 1, and the second the time
  // after "wait ", at column 6.
  EXPECT_NE(run.err.find("p.src:1:1: warning: ld rd, 24 gives the word 9C18"), std::string::npos);
  EXPECT_NE(run.err.find("p.src:2:6: warning: wait 0 assembles to 0000"), std::string::npos);
}

// Standard error is buffered for speed; in one pipe with standard output its lines must
// still come where they were written.
TEST(Warnings, KeepTheirPlaceAmongTheConsoleLines) {
  TempDir dir;
  // The error stands between two equal warnings, so warnings held back to the end of the run, or
  // all written ahead of the console lines, would show up as a changed order.
  writeBytes(dir / "o.src", "wait 0\nfoo\nwait 0\n");
  // ProcessResult keeps the two streams in separate fields, which loses their order. Here the
  // shell joins them with 2>&1, so run.out holds both. The path of the binary becomes part of a
  // command line and has to be quoted for it.
  const ProcessResult run =
      runIn(dir.path(), "sh", {"-c", shellQuote(NIMTOR_BINARY) + " o.src 2>&1"});
  // Starts after the position, the one part in which the two warnings differ. For a time of
  // exactly 0 the message ends at "segment", without the shortest usable time that the message for
  // wait 0.0001 adds.
  const std::string warning =
      ": warning: wait 0 assembles to 0000, which the engine runs as rst: a jump back to the "
      "start of its segment\nwait 0\n     ^\n";
  // Each warning with its source line and caret must be complete before the next console line
  // begins. The two waits take a word each and foo takes none: 96 - 2 = 94 words free.
  EXPECT_EQ(run.out, startLines("o.src", "o.hex") + "o.src:1:6" + warning +
                         "line 2 error: wrong syntax\n" + "o.src:3:6" + warning +
                         "Free memory: 94\nErrors: 1\n");
  // A shell started with -c exits with the status of its last command, so this is still nimtor's
  // own status.
  EXPECT_EQ(run.status, 1);
}

// -Werror makes the warnings a run shows fail it (status 1) and says so on standard error;
// the console lines and files stay those of a plain run. Warnings -w hides fail nothing.
TEST(Warnings, AsErrorsFailTheRun) {
  // One warning and no error. kClean differs from it only in the register, ra for rd, so a
  // different result under -Werror can come only from the warning.
  constexpr std::string_view kWarned = "ld rd, 24\nrst\n";
  constexpr std::string_view kClean = "ld ra, 24\nrst\n";
  constexpr std::string_view kBoth = "ld rd, 24\nfoo\n";
  // Holds the source's name, so it is tied to the p.src that the loop writes and passes.
  const std::string kNote = "nimtor: p.src: warnings treated as errors\n";
  struct Row {
    // Placed before the source name on the command line; an empty list is a plain run.
    std::vector<std::string> options;
    std::string_view source;
    int status;
    bool note;  // standard error ends with kNote
  };
  // The rows are const and not constexpr because a std::vector's allocated memory cannot outlive
  // constant evaluation. The last row shows that the note goes to standard error even when --json
  // puts the diagnostics themselves into the document on standard output.
  const Row kRows[] = {
      {{}, kWarned, 0, false},
      {{"-Werror"}, kWarned, 1, true},
      {{"--warnings-as-errors"}, kWarned, 1, true},
      {{"-Werror", "-w"}, kWarned, 0, false},
      {{"-Werror"}, kClean, 0, false},
      {{"-Werror"}, kBoth, 1, false},  // failed by its error already
      {{"-Werror", "--json"}, kWarned, 1, true},
  };
  for (const Row& r : kRows) {
    // Both parts are needed to tell rows apart, as several share the same options or the same
    // source. The source is made a std::string because it is joined to one with +.
    SCOPED_TRACE(::testing::PrintToString(r.options) + " " + std::string(r.source));
    TempDir dir;
    writeBytes(dir / "p.src", r.source);
    // A copy, as the rows are const and the source name still has to be added at the end.
    std::vector<std::string> args = r.options;
    args.push_back("p.src");
    const ProcessResult run = runNimtor(dir.path(), args);
    // Gets the source alone and none of the options, so the comparisons below require console and
    // files to be the same with and without -Werror or -w.
    const Assembly a = assembleText(r.source);
    EXPECT_EQ(run.status, r.status);
    // With --json standard output is one document and not the console lines, so only the status,
    // the note and the files are checked for that row.
    if (std::find(r.options.begin(), r.options.end(), "--json") == r.options.end()) {
      EXPECT_EQ(run.out, startLines("p.src", "p.hex") + a.console);
    }
    // The size has to be tested first. The note is 42 characters long, so for an empty err the
    // position 0 - 42 would wrap to a huge unsigned number and substr would throw
    // std::out_of_range.
    const bool noted = run.err.size() >= kNote.size() &&
                       run.err.substr(run.err.size() - kNote.size()) == kNote;
    // Checks both ways: rows with false fail if the note appears at the end. The text is printed
    // on failure because two bools would not say what was written.
    EXPECT_EQ(noted, r.note) << run.err;
    EXPECT_EQ(readBytes(dir / "p.lst"), a.list);
    EXPECT_EQ(readBytes(dir / "p.hex"), a.object);
    EXPECT_EQ(readBytes(dir / "p.bin"), a.binary);
  }
}

// Errors as compilers print them, with what the short message leaves out: the token, the
// limit, a suggestion, the distance.
TEST(Diagnostics, GnuErrorsOnStandardError) {
  constexpr std::string_view kSource =
      "set_pwn 3\nloop: rst\njne ra, rb, lop\njne ra, rb, far\nld ra, 300\nmux_sel 12\n"
      "branch 64, loop\nwait 0.5\nramp 0.1, 300\nld ra\nRST\nds 40\nfar: rst\n";
  TempDir dir;
  writeBytes(dir / "g.src", kSource);
  // Leaves warnings out with -w, so that standard error can be compared whole against error texts
  // alone.
  const ProcessResult run = runNimtor(dir.path(), {"--diagnostics=gnu", "-w", "g.src"});
  // The error lines leave the console; the banner and the summary stay.
  EXPECT_EQ(run.out, startLines("g.src", "g.hex") + "Free memory: 46\nErrors: 10\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "g.src:1:1: error: wrong syntax: \"set_pwn\" is no statement; did you mean \"set_pwm\"?\n"
      "set_pwn 3\n"
      "^~~~~~~\n"
      "g.src:3:13: error: label not found: no label \"lop\"; did you mean \"loop\"?\n"
      "jne ra, rb, lop\n"
      "            ^~~\n"
      "g.src:4:13: error: too long jump: \"far\" is 46 words past the word after the jump; a "
      "jump skips at most 31\n"
      "jne ra, rb, far\n"
      "            ^~~\n"
      "g.src:5:8: error: data format: \"300\" is not from 0 to 255\n"
      "ld ra, 300\n"
      "       ^~~\n"
      "g.src:6:9: error: LED number outside range: \"12\": mux_sel takes 1 to 9 for an LED, 16 "
      "for the aux output, 0 for none\n"
      "mux_sel 12\n"
      "        ^~\n"
      "g.src:7:8: error: wrong loops number: \"64\": branch takes a loop count from 0 to 63 or a "
      "variable\n"
      "branch 64, loop\n"
      "       ^~\n"
      "g.src:8:6: error: too long time: a step of 0.5 s or more: the longest step is 31/64 s "
      "(0.484375 s)\n"
      "wait 0.5\n"
      "     ^~~\n"
      "g.src:9:11: error: increment out of range: \"300\": increments run from -255 to 255\n"
      "ramp 0.1, 300\n"
      "          ^~~\n"
      "g.src:10:1: error: no data: usage: ld x, n\n"
      "ld ra\n"
      "^~\n"
      "g.src:11:1: error: wrong syntax: \"RST\" is no statement; did you mean \"rst\"?\n"
      "RST\n"
      "^~~\n");
}

// One JSON document instead of the console lines; text that is not UTF-8 becomes U+FFFD.
// A place is given in bytes (column, length) and in characters (character, characters).
TEST(Diagnostics, JsonDocument) {
  TempDir dir;
  writeBytes(dir / "j.src",
             ".segment main\nstart: mux_clr\nint ; \xE9t\xC3\xA9\n\xC3\xA9: foo\nld rd, 3\nend\n");
  const ProcessResult run = runNimtor(dir.path(), {"--json", "j.src"});
  // Empty although the source has an error and a warning: with --json both are reported in the
  // document.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
  std::string words;
  // The words array covers all 96 words of program memory: four from the source, then zeros for 4
  // to 95, which are the 92 reported as free.
  for (int i = 4; i < 96; ++i) words += ",0";
  // One string comparison, so the order of the keys, the spacing and the line breaks between
  // entries count too. The same word appears in decimal under words and in hexadecimal in the
  // listing: 9D00 is 40192. The line with foo has no word, so its label gets address 2, that of
  // the next statement.
  EXPECT_EQ(
      run.out,
      "{\"source\":\"j.src\",\"words\":[40192,50176,39939,49152" + words +
          "],\"used\":4,\"free\":92,\"memory\":\"Free memory: 92\",\"errors\":1,"
          "\"warnings\":1,\"segments\":[{\"name\":\"main\",\"address\":0,\"engine\":1}],"
          "\"labels\":[{\"name\":\"start\",\"address\":0},{\"name\":\"\xC3\xA9\",\"address\":2}],"
          "\"listing\":["
          "{\"line\":1,\"cell\":\"00         \",\"address\":0,\"word\":null,"
          "\"text\":\".segment main\"},\n"
          "{\"line\":2,\"cell\":\"00 9D00    \",\"address\":0,\"word\":\"9D00\","
          "\"text\":\"start: mux_clr\"},\n"
          "{\"line\":3,\"cell\":\"01 C400    \",\"address\":1,\"word\":\"C400\","
          "\"text\":\"int ; \xEF\xBF\xBDt\xC3\xA9\"},\n"
          "{\"line\":4,\"cell\":\"\",\"address\":null,\"word\":null,\"text\":\"\xC3\xA9: foo\"},\n"
          "{\"line\":5,\"cell\":\"02 9C03    \",\"address\":2,\"word\":\"9C03\","
          "\"text\":\"ld rd, 3\"},\n"
          "{\"line\":6,\"cell\":\"03 C000    \",\"address\":3,\"word\":\"C000\","
          "\"text\":\"end\"}],\"diagnostics\":["
          "{\"line\":4,\"column\":5,\"length\":3,\"character\":4,\"characters\":3,"
          "\"severity\":\"error\","
          "\"message\":\"wrong syntax\",\"details\":\"\\\"foo\\\" is no statement\"},\n"
          "{\"line\":5,\"column\":1,\"length\":2,\"character\":1,\"characters\":2,"
          "\"severity\":\"warning\","
          "\"message\":\"ld rd, 3 gives the word 9C03, which the engine runs as "
          "mux_map_start 03h: rd cannot be written with ld, add or sub\",\"details\":\"\"}]}\n");
  // The files are written as a plain run writes them.
  EXPECT_EQ(readBytes(dir / "j.lst"), assembleText(readBytes(dir / "j.src")).list);
}

// A program over 96 words makes the run fail: where errors are shown it is one, in its
// place among the others; a plain run keeps it a warning beside "Not enough memory".
TEST(Diagnostics, ProgramOverTheMemoryIsAnError) {
  TempDir dir;
  // ds 95 fills 00 to 5E and rst takes the last word, 5F. int is the 97th word, at 60 (96 in
  // decimal), and foo adds none.
  writeBytes(dir / "m.src", "ds 95\nrst\nint\nfoo\n");
  // The place is the statement whose word is the first that does not fit, here int, and not the ds
  // that used up most of the memory.
  const std::string error =
      "m.src:3:1: error: not enough memory: the program needs 97 words, 1 more than the 96 of "
      "program memory: the words from 60 on are left out of the program files\nint\n^~~\n";
  const std::string foo =
      "m.src:4:1: error: wrong syntax: \"foo\" is no statement\nfoo\n^~~\n";
  // Run with and without -w, as an error must stay when warnings are hidden. The empty string
  // stands for no option.
  for (const char* warnings : {"", "-w"}) {
    SCOPED_TRACE(warnings);
    std::vector<std::string> args{"-q", "--diagnostics=gnu", "m.src"};
    // Added only when there is one, since an empty string in args would be an argument of its own
    // and not the absence of one.
    if (*warnings != '\0') args.insert(args.begin(), warnings);
    const ProcessResult gnu = runNimtor(dir.path(), args);
    EXPECT_EQ(gnu.err, error + foo);
    // Nothing is left for standard output: -q drops the start and summary lines, and
    // --diagnostics=gnu moves the error lines to standard error.
    EXPECT_EQ(gnu.out, "");
    EXPECT_EQ(gnu.status, 1);
  }
  const ProcessResult json = runNimtor(dir.path(), {"--json", "m.src"});
  // Looks for a part of the document only. What the gnu form prints as one sentence is split here,
  // with "not enough memory" as the message and the numbers in details.
  EXPECT_NE(json.out.find("{\"line\":3,\"column\":1,\"length\":3,\"character\":1,"
                          "\"characters\":3,\"severity\":\"error\",\"message\":\"not enough "
                          "memory\",\"details\":\"the program needs 97 words"),
            std::string::npos)
      << json.out;
  // The 1 is foo: the memory error is listed among the diagnostics but not added to this count. As
  // it is listed as an error, it does not count as a warning either.
  EXPECT_NE(json.out.find("\"errors\":1,\"warnings\":0,"), std::string::npos) << json.out;
  const ProcessResult plain = runNimtor(dir.path(), {"-q", "m.src"});
  EXPECT_EQ(plain.out, "line 4 error: wrong syntax\n");
  // The same place and numbers as the error above, but as a warning and without the words "not
  // enough memory".
  EXPECT_EQ(plain.err,
            "m.src:3:1: warning: the program needs 97 words, 1 more than the 96 of program "
            "memory: the words from 60 on are left out of the program files\nint\n^~~\n");
}

// What an error's details say where the short message misleads.
TEST(Diagnostics, DetailsSayWhatWentWrong) {
  struct Row {
    std::string_view source;
    std::string_view err;  // of --diagnostics=gnu
  };
  // clang-format off
  constexpr Row kRows[] = {
      // "too long time" stays the message; the missing increment is the fault.
      {"ramp 0.5\n",
       "p.src:1:6: error: too long time: no increment: ramp t, i takes an increment i from -255 to 255; without a usable increment the whole time is a single step, and a step must be shorter than 0.5 s\n"
       "ramp 0.5\n"
       "     ^~~\n"},
      {"ramp 0.5, x\n",
       "p.src:1:11: error: too long time: \"x\" is no whole number; without a usable increment the whole time is a single step, and a step must be shorter than 0.5 s\n"
       "ramp 0.5, x\n"
       "          ^\n"},
      {"ramp -1\n",
       "p.src:1:6: error: too long time: a time is never negative\n"
       "ramp -1\n"
       "     ^~\n"},
      {"ramp 0.1\n",
       "p.src:1:1: error: no increment: ramp t, i takes an increment i from -255 to 255\n"
       "ramp 0.1\n"
       "^~~~\n"},
      // One error, and no warning about the label the statement never read.
      {"branch 70, top\ntop: end\n",
       "p.src:1:8: error: wrong loops number: \"70\": branch takes a loop count from 0 to 63 or a variable\n"
       "branch 70, top\n"
       "       ^~\n"},
  };
  // clang-format on
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.source);
    TempDir dir;
    writeBytes(dir / "p.src", r.source);
    // Run without -w on purpose: a warning beside the error would add lines to standard error and
    // fail the row. The last row depends on this to show that the unread label top draws none.
    const ProcessResult run = runNimtor(dir.path(), {"-q", "--diagnostics=gnu", "p.src"});
    EXPECT_EQ(run.err, r.err);
    // Each row is a single faulty statement, at most with a sound line after it, so the status is
    // 1 throughout.
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace nimtor::test
