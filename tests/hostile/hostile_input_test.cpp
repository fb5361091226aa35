// Hostile sources through the real binary: garbage, NUL bytes, huge lines and files,
// huge tables and counters, and every statement with broken operands. Each run must give
// the right report and exit status and leave complete output files, whatever it is fed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/assembly.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

// The console text that comes before any report. Console lines end in a bare LF, while the list
// file ends its lines in CRLF, so the two expected texts can't share pieces.
std::string startLines(std::string_view source, std::string_view object) {
  return "KX9016 Glimra compiler v.0.8\nsource file " + std::string(source) +
         "\noutput code file " + std::string(object) + "\n";
}

const std::string kTrailerHead = "\r\n================================\r\nLabels:\r\n";

// Labels and segments must bring their own CRLF after every entry. The separator starts with
// another CRLF, so a blank row closes each table; an empty table is that blank row alone.
std::string trailer(std::string_view labels, std::string_view segments, std::string_view summary) {
  return kTrailerHead + std::string(labels) +
         "\r\n================================\r\nSegments:\r\n" + std::string(segments) +
         "\r\n================================\r\n" + std::string(summary);
}

// The image file of 96 zero words: three header lines of 9 characters, then 96 lines of 17, so 27
// + 1632 = 1659 bytes, and word 0 starts at offset 27.
std::string zeroBinary() {
  std::string bin;
  for (int i = 0; i < 3; ++i) bin += "01011111\n";
  for (int i = 0; i < 96; ++i) bin += "0000000000000000\n";
  return bin;
}

// The same 96 zero words as hex text: 12 rows of 16 bytes, two bytes a word. Each byte is followed
// by a space, so a row ends in a space before its CRLF.
std::string zeroObject() {
  std::string hex;
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 16; ++c) hex += "00 ";
    hex += "\r\n";
  }
  return hex;
}

// Reads a whole file at once: the inputs here run to tens of megabytes.
std::string slurp(const fs::path& path) {
  // Opening at the end makes tellg the file's size, so the string is allocated once; the seek back
  // must come before the read. The file has to exist, since a failed open gives -1 and not a size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One run of the binary with the bytes of its three output files, read whole so that tests can
// compare line endings and NULs exactly.
struct FileRun {
  ProcessResult process;
  std::string lst;
  std::string hex;
  std::string bin;
};

// Writes the source as h.src in the caller's directory, runs the binary there and collects what it
// left. The file name is fixed, and the expected console texts repeat it.
FileRun assembleFile(const TempDir& dir, std::string_view source) {
  writeBytes(dir / "h.src", source);
  FileRun run{runNimtor(dir.path(), {"h.src"}), "", "", ""};
  run.lst = slurp(dir / "h.lst");
  run.hex = slurp(dir / "h.hex");
  run.bin = slurp(dir / "h.bin");
  expectOnlyWarnings(run.process.err, "h.src");
  // The source must come out of the run byte for byte as it went in.
  EXPECT_EQ(slurp(dir / "h.src"), source);
  return run;
}

// What must hold for any source: the files on disk are the in-memory assembly of the
// same bytes, the console reports exactly its errors, and the exit status follows them.
void expectSoundReport(const FileRun& run, std::string_view source) {
  const Assembly a = assembleText(source);
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + a.console);
  EXPECT_EQ(run.lst, a.list);
  EXPECT_EQ(run.hex, a.object);
  EXPECT_EQ(run.bin, a.binary);
  // The size doesn't depend on the source: short programs are padded with zero words and long ones
  // are cut at 96.
  EXPECT_EQ(run.bin.size(), 1659u);
  // One line for each error, plus two closing lines: the memory line (free words or "Not enough
  // memory") and the error count.
  EXPECT_EQ(std::count(a.console.begin(), a.console.end(), '\n'), a.errorCount + 2);
  // A program can fail without a single error line: one that needs more than 96 words reports
  // "Errors: 0" and still exits with 1. Exactly 96 words fit.
  const bool faults = a.errorCount > 0 || a.locationCounter > 96;
  EXPECT_EQ(run.process.status, faults ? 1 : 0);
}

TEST(HostileInput, RandomBinaryGarbage) {
  // The standard fixes the output of mt19937 for a given seed, so a failing seed gives the same
  // 65536 bytes again on any platform.
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
    // Without a Ctrl-Z only the first few bytes would be read; keep them out of the way
    // so the whole file is assembled.
    std::replace(garbage.begin(), garbage.end(), '\x1A', '\x1B');
    TempDir dir;
    const FileRun run = assembleFile(dir, garbage);
    expectSoundReport(run, garbage);
    // The report check only ties the status to the error count, so a run that found no errors in
    // the garbage would pass it. This line demands that there were some.
    EXPECT_EQ(run.process.status, 1);
  }
}

TEST(HostileInput, NulBytesAreOrdinaryCharacters) {
  using namespace std::string_literals;
  // The s suffix keeps each literal's full length. Without it the conversion to std::string would
  // stop at the first NUL, and the test would lose the bytes it is about.
  const std::string source =
      "rst\0\n"s            // not the mnemonic rst
      "\0rst\n"s            // nor this
      "lbl\0:\n"s           // a label whose name holds a NUL
      "dw 1\0\n"s           // the number ends at the NUL
      "; note \0 here\n"s;  // a comment
  TempDir dir;
  const FileRun run = assembleFile(dir, source);
  // Only `dw` takes a word, hence 96 - 1 = 95 free. A line whose mnemonic isn't recognised takes
  // none, and the label and the comment take none either.
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") +
                                 "line 1 error: wrong syntax\nline 2 error: wrong syntax\n"
                                 "Free memory: 95\nErrors: 2\n");
  EXPECT_EQ(run.process.status, 1);
  const std::string error = "error                          ^^^wrong syntax\r\n";
  EXPECT_EQ(run.lst, "  1 rst\0\r\n"s + error + "  2 \0rst\r\n"s + error +
                         "  3 00         lbl\0:\r\n"s + "  4 00 0001    dw 1\0\r\n"s +
                         "  5            ; note \0 here\r\n"s +
                         trailer("lbl\0 = 00\r\n"s, "", "Free memory: 95\r\nErrors: 2\r\n"));
  // Skips the 27 header characters and reads word 0, which shows that the 1 before the NUL was
  // kept as the number.
  EXPECT_EQ(run.bin.substr(27, 17), "0000000000000001\n");
}

TEST(HostileInput, FiftyMegabyteLineSlow) {
  // The comment has to reach the list uncut. It takes no address, so the `rst` after it is still
  // at 00.
  const std::string comment = "; " + std::string(50'000'000, 'x');
  const std::string source = comment + "\nrst\n";
  TempDir dir;
  const FileRun run = assembleFile(dir, source);
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + "Free memory: 95\nErrors: 0\n");
  EXPECT_EQ(run.process.status, 0);
  EXPECT_EQ(run.lst, "  1            " + comment + "\r\n  2 00 0000    rst\r\n" +
                         trailer("", "", "Free memory: 95\r\nErrors: 0\r\n"));
  // `rst` encodes as 0000, so an image holding just that word can't be told from an empty one; the
  // 95 free words above show that it was counted.
  EXPECT_EQ(run.bin, zeroBinary());

  // The same line as a statement: one line, one error, whatever its length.
  const std::string statement = std::string(50'000'000, 'y') + "\n";
  // A directory of its own, so files left by the first run can't pass for the output of this one.
  TempDir dir2;
  const FileRun bad = assembleFile(dir2, statement);
  EXPECT_EQ(bad.process.out, startLines("h.src", "h.hex") +
                                 "line 1 error: wrong syntax\nFree memory: 96\nErrors: 1\n");
  EXPECT_EQ(bad.process.status, 1);
  EXPECT_EQ(bad.lst, "  1 " + statement.substr(0, statement.size() - 1) +
                         "\r\nerror                          ^^^wrong syntax\r\n" +
                         trailer("", "", "Free memory: 96\r\nErrors: 1\r\n"));
}

TEST(HostileInput, TwoMillionShortLinesSlow) {
  std::string source;
  // "ld ra, 1\n" is 9 characters.
  source.reserve(2'000'000 * 9);
  for (int i = 0; i < 2'000'000; ++i) source += "ld ra, 1\n";
  TempDir dir;
  const FileRun run = assembleFile(dir, source);
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + "Not enough memory\nErrors: 0\n");
  EXPECT_EQ(run.process.status, 1);
  // The last line sits at address 1999999 = 1E847F. Line numbers and addresses outgrow their usual
  // columns here and must widen, not be cut.
  const std::string tail =
      "2000000 1E847F 9001    ld ra, 1\r\n" + trailer("", "", "Not enough memory\r\nErrors: 0\r\n");
  // Stops the test if the list is too short: the subtraction below is unsigned and would wrap to a
  // huge offset.
  ASSERT_GE(run.lst.size(), tail.size());
  EXPECT_EQ(run.lst.substr(run.lst.size() - tail.size()), tail);
  EXPECT_EQ(run.lst.substr(0, 31), "  1 00 9001    ld ra, 1\r\n  2 01");
  // The image holds the first 96 words, all 9001.
  std::string row;
  for (int i = 0; i < 8; ++i) row += "90 01 ";
  std::string hex;
  for (int i = 0; i < 12; ++i) hex += row + "\r\n";
  EXPECT_EQ(run.hex, hex);
}

TEST(HostileInput, HundredThousandDistinctLabelsSlow) {
  std::string source;
  for (int i = 0; i < 100'000; ++i) source += "l" + std::to_string(i) + ":\n";
  source += "rst\nM: rst\nmux_map_addr M\nmux_map_addr L54321\nmux_map_addr l100000\n";
  TempDir dir;
  const FileRun run = assembleFile(dir, source);
  EXPECT_EQ(run.process.out,
            startLines("h.src", "h.hex") +
                "line 100005 error: label not found\nFree memory: 91\nErrors: 1\n");
  EXPECT_EQ(run.process.status, 1);
  // Labels match without regard to case: L54321 is l54321 at 0; M is at 1.
  EXPECT_EQ(run.hex.substr(0, 24), "00 00 00 00 9F 81 9F 80 ");
  const std::vector<std::string> rows = crlfLines(run.lst);
  const auto labels = std::find(rows.begin(), rows.end(), "Labels:");
  ASSERT_NE(labels, rows.end());
  const auto first = labels + 1;
  // The label table ends at its first blank row.
  const auto last = std::find(first, rows.end(), "");
  // The 100000 numbered labels and M.
  ASSERT_EQ(last - first, 100'001);
  // Names sort as text, not by number, so l10 and l100 come before l2.
  EXPECT_EQ(first[0], "l0 = 00");
  EXPECT_EQ(first[1], "l1 = 00");
  EXPECT_EQ(first[2], "l10 = 00");
  EXPECT_EQ(first[3], "l100 = 00");
  EXPECT_EQ(last[-1], "M = 01");  // "M" sorts after every "l..." without regard to case
  // M is left out because this comparison goes by character code, where "M" comes before "l" and
  // the order would look broken.
  EXPECT_TRUE(std::is_sorted(first, last - 1));
}

TEST(HostileInput, OnlyCarriageReturns) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{5000}}) {
    SCOPED_TRACE(size);
    // CRs alone don't make an empty line: they count as a statement with wrong syntax, and the
    // list repeats them all before its own CRLF.
    const std::string source(size, '\r');  // no LF: one line of CRs
    TempDir dir;
    const FileRun run = assembleFile(dir, source);
    EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") +
                                   "line 1 error: wrong syntax\nFree memory: 96\nErrors: 1\n");
    EXPECT_EQ(run.process.status, 1);
    EXPECT_EQ(run.lst, "  1 " + source + "\r\nerror                          ^^^wrong syntax\r\n" +
                           trailer("", "", "Free memory: 96\r\nErrors: 1\r\n"));
  }
}

TEST(HostileInput, OnlyDelimiters) {
  std::string line;
  // 80000 characters with nothing between the delimiters. Such a line is treated as blank: no
  // error, no word and no address in the list.
  for (int i = 0; i < 20'000; ++i) line += ", \t,";
  TempDir dir;
  // The second copy has no LF at its end, and must still be listed as a line of its own.
  const FileRun run = assembleFile(dir, line + "\n" + line);
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + "Free memory: 96\nErrors: 0\n");
  EXPECT_EQ(run.process.status, 0);
  EXPECT_EQ(run.lst, "  1            " + line + "\r\n  2            " + line + "\r\n" +
                         trailer("", "", "Free memory: 96\r\nErrors: 0\r\n"));
  EXPECT_EQ(run.hex, zeroObject());
  EXPECT_EQ(run.bin, zeroBinary());
}

TEST(HostileInput, CtrlZInTheFirstByteEndsTheSource) {
  TempDir dir;
  // Had anything after the Ctrl-Z been read, `rst` would take a word and `foo` would give an
  // error. The escape ends at "r" because that is no hex digit; a letter from a to f there would
  // become part of it.
  const FileRun run = assembleFile(dir, "\x1Arst\nfoo\nmux_clr\n");
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + "Free memory: 96\nErrors: 0\n");
  EXPECT_EQ(run.process.status, 0);
  EXPECT_EQ(run.lst, trailer("", "", "Free memory: 96\r\nErrors: 0\r\n"));
  EXPECT_EQ(run.hex, zeroObject());
  EXPECT_EQ(run.bin, zeroBinary());
}

TEST(HostileInput, DsChainPastTwoToThe32) {
  std::string source;
  // The sum must pass 2^32 = 4294967296. A counter wrapped at 32 bits would still be far above 96
  // and give the same console text and status, so only the addresses in the list can tell.
  for (int i = 0; i < 70'000; ++i) source += "ds 65535\n";
  source += "last: rst\n";
  TempDir dir;
  const FileRun run = assembleFile(dir, source);
  EXPECT_EQ(run.process.out, startLines("h.src", "h.hex") + "Not enough memory\nErrors: 0\n");
  EXPECT_EQ(run.process.status, 1);
  // 70000 * 65535 = 4587450000 = 0x1116EEE90: the true address, not a wrapped one.
  const std::string expected =
      "70000 1116DEE91         ds 65535\r\n70001 1116EEE90 0000    last: rst\r\n" +
      trailer("last = 1116EEE90\r\n", "", "Not enough memory\r\nErrors: 0\r\n");
  ASSERT_GE(run.lst.size(), expected.size());
  EXPECT_EQ(run.lst.substr(run.lst.size() - expected.size()), expected);
  // The first `ds` alone covers all 96 words of the image, and reserved words are zero.
  EXPECT_EQ(run.bin, zeroBinary());
}

}  // namespace
}  // namespace nimtor::test

namespace nimtor::test {
namespace {

// Every statement with each kind of operand it can get wrong, in one source: missing,
// unreadable, out of range, a wrong variable, an unknown or unreachable label.
TEST(HostileInput, EveryMnemonicWithBrokenOperands) {
  struct Row {
    std::string_view statement;
    std::string_view message;  // empty: the line is sound
  };
  // The order matters. `top` at address 0 lies behind every jump, which makes `jl` to it a
  // backward one. `far` comes after the 25 reserved words, at address 91, while the `jge` to it is
  // at 53, so 37 words lie between them. Mnemonics match by case, unlike labels, so `RST` is
  // unknown.
  const Row kRows[] = {
      {"top: rst", ""},
      {"ds", "no data"},
      {"ds x", "data format"},
      {"ds -1", "data format"},
      {"ds 102b", "data format"},
      {"dw", "no data"},
      {"dw x10", "data format"},
      {"dw 65536", "too big number"},
      {"dw -3", "data format"},
      {"wait", "no argument"},
      {"wait 0.5", "too long time"},
      {"wait -0.1", "too long time"},
      {"wait abc", ""},  // no number: the word stays 0, without a message
      {"ramp", "no argument"},
      {"ramp 0.1", "no increment"},
      {"ramp 0.1, x", "wrong increment format"},
      {"ramp 0.1, 256", "increment out of range"},
      {"ramp 2, 1", "too long time"},
      {"ramp re", "wrong variable"},
      {"ramp ra", "no prescale"},
      {"ramp ra, 1", "no 2nd argument"},
      {"ramp ra, 1, +re", "wrong 2nd variable"},
      {"set_pwm", "no argument"},
      {"set_pwm 256", "wrong argument"},
      {"set_pwm RA", "wrong argument"},
      {"set_pwm 65536", "wrong argument"},
      {"ld", "no variable"},
      {"ld re, 1", "wrong variable"},
      {"ld ra", "no data"},
      {"ld ra, 256", "data format"},
      {"ld ra, rb", "data format"},
      {"add", "no variable"},
      {"add rx, 1", "wrong variable"},
      {"add ra", "no data"},
      {"add ra, rb", "argument missing"},
      {"add ra, rb, 5", "argument missing"},
      {"add ra, -1", "data format"},
      {"sub rd, 999", "data format"},
      {"sub rd, rc, RA", "argument missing"},
      {"end x", "wrong argument"},
      {"end i, x", "wrong argument"},
      {"trigger", "no argument"},
      {"trigger x", ""},
      {"branch", "no argument"},
      {"branch 64, top", "wrong loops number"},
      {"branch -1, top", "wrong loops number"},
      {"branch 5", "no label"},
      {"branch 5, nowhere", "label not found"},
      {"branch ra", "no label"},
      {"branch rb, nowhere", "label not found"},
      {"jne", "no variables"},
      {"je rx", "wrong variable"},
      {"jl ra", "no data"},
      {"jge ra, rx", "wrong variable"},
      {"jne ra, rb", "no label"},
      {"je ra, rb, nowhere", "label not found"},
      {"jl ra, rb, top", "only forward jump allowed"},
      {"jge ra, rb, far", "too long jump"},
      {"mux_ld_start", "no label"},
      {"mux_map_start nowhere", "label not found"},
      {"mux_ld_end", "no label"},
      {"mux_ld_addr nowhere", "label not found"},
      {"mux_map_addr", "no label"},
      {"mux_sel", "LED number outside range"},
      {"mux_sel 10", "LED number outside range"},
      {"mux_sel x", "LED number outside range"},
      {"mux_sel -1", "LED number outside range"},
      {"rst junk, 1, 2", ""},
      {"int ra", ""},
      {"mux_clr x", ""},
      {".segment", ""},
      {"RST", "wrong syntax"},
      {"Mux_clr", "wrong syntax"},
      {"ds 25", ""},
      {"far: rst", ""},
  };
  // Source and expected errors grow together, so a row can be added without renumbering; only the
  // totals of free words and errors below must be changed by hand.
  std::string source;
  std::string errors;
  int line = 0;
  for (const Row& r : kRows) {
    source += std::string(r.statement) + "\n";
    ++line;
    if (!r.message.empty())
      errors += "line " + std::to_string(line) + " error: " + std::string(r.message) + "\n";
  }
  TempDir dir;
  // The four faulty `ds` lines reserve nothing, which is why the 70 statements before `.segment`
  // take 66 words. With 25 + 1 more that is 92, leaving 4. `RST` and `Mux_clr` take none.
  const FileRun run = assembleFile(dir, source);
  // Every statement takes its word, the faulty ones too (66 before `.segment`), then 25
  // reserved and 1 more.
  EXPECT_EQ(run.process.out,
            startLines("h.src", "h.hex") + errors + "Free memory: 4\nErrors: 66\n");
  EXPECT_EQ(run.process.status, 1);
  // The text above pins the console only; this compares the list, hex and image files with the
  // in-memory assembly as well.
  expectSoundReport(run, source);
}

}  // namespace
}  // namespace nimtor::test
