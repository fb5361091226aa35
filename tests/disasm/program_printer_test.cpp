// The printed program: segments and labels at their addresses, trailing zero words left
// out, ds to reach what lies beyond them, and names and titles a source line can carry.
#include "disasm/program_printer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "asm/report.hpp"

namespace nimtor {
namespace {

ProgramFile objectProgram(std::initializer_list<std::uint16_t> words,
                          std::vector<Segment> segments) {
  ProgramFile file;
  std::copy(words.begin(), words.end(), file.words.begin());
  file.segments = std::move(segments);
  return file;
}

// A jump and a branch into the second segment, a mux label past the memory, and a jump
// to a label past the last word that is not zero.
TEST(ProgramPrinter, SegmentsLabelsAndTheEnd) {
  const ProgramFile file = objectProgram({0x9D01, 0x8811, 0xC400, 0xA000, 0x9F7F, 0x8A40},
                                         {{"b", 3}, {"main", 0}, {"Tail", 3}});
  EXPECT_EQ(printProgram(file, "demo"),
            "; demo\n"
            ".segment main\n"
            "        mux_sel 1                   ; 00 9D01  also: add rd, 1\n"
            "        jne ra, rb, L03             ; 01 8811\n"
            "        int                         ; 02 C400\n"
            ".segment b\n"
            ".segment Tail\n"
            "L03:\n"
            "        branch 0, L03               ; 03 A000\n"
            "        dw 09F7Fh                   ; 04 9F7F  would be mux_ld_addr L7F, but no "
            "label can stand at 7F\n"
            "        jl ra, ra, L0A              ; 05 8A40\n"
            "        ds 4                        ; 06-09\n"
            "L0A:\n");
}

// A segment far past the memory lets labels go as far, and ds takes at most 65535 words.
TEST(ProgramPrinter, SegmentPastTheMemory) {
  const ProgramFile file = objectProgram({0x9F7F}, {{"far", 70000}});
  const std::string program = printProgram(file, "far");
  EXPECT_EQ(program,
            "; far\n"
            "        mux_ld_addr L7F             ; 00 9F7F\n"
            "        ds 126                      ; 01-7E\n"
            "L7F:\n"
            "        ds 65535                    ; 7F-1007D\n"
            "        ds 4338                     ; 1007E-1116F\n"
            ".segment far\n");
  const Assembly a = assembleText(program);
  EXPECT_EQ(a.errorCount, 0);
  EXPECT_EQ(a.program.words[0], 0x9F7F);
  EXPECT_NE(a.object.find("\r\n@ 11170 far\r\n"), std::string::npos);
}

TEST(ProgramPrinter, NothingButTheTitleForAnEmptyImage) {
  EXPECT_EQ(printProgram(ProgramFile{}, "empty"), "; empty\n");
}

TEST(ProgramPrinter, BinaryFileSaysWhatItsSegmentsAre) {
  ProgramFile file = objectProgram({0xC400}, {{"seg1", 0}});
  file.format = FileFormat::Binary;
  EXPECT_EQ(printProgram(file, "t"),
            "; t\n"
            "; segments seg1 to seg3 stand for the segment lines of the binary file in order;\n"
            "; trailing 01011111 lines are read as no segment\n"
            ".segment seg1\n"
            "        int                         ; 00 C400\n");
}

// Control characters in the title would end the source (Ctrl-Z) or start a statement.
TEST(ProgramPrinter, TitleKeepsToItsCommentLine) {
  const std::string program = printProgram(ProgramFile{}, std::string("a\x1A b\nrst\r", 9));
  EXPECT_EQ(program, "; a? b?rst?\n");
  const Assembly a = assembleText(program);
  EXPECT_EQ(a.errorCount, 0);
  EXPECT_EQ(a.locationCounter, 0);
}

// Every name a segment table can hold comes back with its segment line.
TEST(ProgramPrinter, SegmentNamesReassemble) {
  struct Row {
    std::string name;
    std::string line;
  };
  const Row kRows[] = {
      {"", ".segment\n"},         {";x", ".segment ;x\n"},     {"a:b", ".segment a:b\n"},
      {"x\r", ".segment x\r,\n"}, {"x\ry", ".segment x\ry\n"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.line);
    const std::string program = printProgram(objectProgram({0xC400}, {{r.name, 0}}), "names");
    EXPECT_NE(program.find("\n" + r.line), std::string::npos) << program;
    const Assembly a = assembleText(program);
    EXPECT_EQ(a.errorCount, 0);
    EXPECT_NE(a.object.find("\r\n@ 00 " + r.name + "\r\n"), std::string::npos) << a.object;
  }
}

}  // namespace
}  // namespace nimtor
