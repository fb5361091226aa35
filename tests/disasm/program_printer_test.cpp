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

// Map rows are data: the words a mux_ statement names, and each table from its start to the
// nearest end at or after it. Code between two tables, after a lone row and after a start
// with no end past it stays code; a row that reads as a branch (0D) names no label (L07).
TEST(ProgramPrinter, MapTableRowsAsDataWithTheirLeds) {
  const ProgramFile file = objectProgram(
      {0x9E08, 0x9C8A, 0x9E0D, 0x9C8E, 0x9F90, 0x9C12, 0xC000, 0x40FF, 0x0049, 0x0000,
       0x0100, 0x40FF, 0xA003, 0xA007, 0x01FF, 0x40FF, 0x0003, 0x4000, 0x0010, 0x0008},
      {{"main", 0}});
  EXPECT_EQ(printProgram(file, "tables"),
            "; tables\n"
            ".segment main\n"
            "        mux_ld_start L08            ; 00 9E08  also: sub rd, 8\n"
            "        mux_ld_end L0A              ; 01 9C8A  also: ld rd, 138\n"
            "        mux_ld_start L0D            ; 02 9E0D  also: sub rd, 13\n"
            "L03:\n"
            "        mux_ld_end L0E              ; 03 9C8E  also: ld rd, 142\n"
            "        mux_map_addr L10            ; 04 9F90\n"
            "        mux_map_start L12           ; 05 9C12  also: ld rd, 18\n"
            "        end                         ; 06 C000\n"
            "        set_pwm 255                 ; 07 40FF\n"
            "L08:\n"
            "        dw 001001001b               ; 08 0049  LEDs 1, 4, 7\n"
            "        dw 000000000b               ; 09 0000  no LEDs\n"
            "L0A:\n"
            "        dw 100000000b               ; 0A 0100  LED 9\n"
            "        set_pwm 255                 ; 0B 40FF\n"
            "        branch 0, L03               ; 0C A003\n"
            "L0D:\n"
            "        dw 1010000000000111b        ; 0D A007  LEDs 1, 2, 3\n"
            "L0E:\n"
            "        dw 111111111b               ; 0E 01FF  LEDs 1, 2, 3, 4, 5, 6, 7, 8, 9\n"
            "        set_pwm 255                 ; 0F 40FF\n"
            "L10:\n"
            "        dw 000000011b               ; 10 0003  LEDs 1, 2\n"
            "        set_pwm 0                   ; 11 4000\n"
            "L12:\n"
            "        dw 000010000b               ; 12 0010  LED 5\n"
            "        ramp 0, 8                   ; 13 0008\n");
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
