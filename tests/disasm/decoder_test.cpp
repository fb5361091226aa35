// Words read back as statements: the preferred reading, the others named, and dw with
// the reason when no statement gives the word or its label cannot be placed. Expected
// texts come from the instruction set's bit tables and worked examples.
#include "disasm/decoder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimtor {
namespace {

struct Row {
  std::uint16_t word;
  Site site;
  std::string_view statement;
  std::string_view others;  // joined with " | "
  std::string_view note;
};

constexpr Site kAtZero{0, 0, 96};

// clang-format off
const Row kRows[] = {
    // Timing: count c at the fine prescale is c/2048 s, at the coarse one c/64 s; ramp's
    // time is that times the increment's magnitude.
    {0x0000, kAtZero, "rst", "wait 0 | ramp 0, 0", ""},
    {0x0400, kAtZero, "wait 0.0009765625", "ramp 0.0009765625, 0", ""},
    {0x3E00, kAtZero, "wait 0.01513671875", "ramp 0.01513671875, 0", ""},
    {0x4200, kAtZero, "wait 0.015625", "ramp 0.015625, 0", ""},
    {0x6000, kAtZero, "wait 0.25", "ramp 0.25, 0", ""},
    {0x7E00, kAtZero, "wait 0.484375", "ramp 0.484375, 0", ""},
    {0x1464, kAtZero, "ramp 0.48828125, 100", "", ""},   // count 10, +100
    {0x2180, kAtZero, "ramp 1, -128", "", ""},           // count 16, -128
    {0x31FF, kAtZero, "ramp 2.98828125, -255", "", ""},  // count 24, -255
    {0x4D01, kAtZero, "ramp 0.09375, -1", "", ""},       // coarse count 6, -1
    {0x72FF, kAtZero, "ramp 99.609375, 255", "", ""},    // coarse count 25, +255
    {0x0105, kAtZero, "ramp 0, -5", "", ""},
    // A negative zero increment, and count 0 at the coarse prescale, come from no statement.
    {0x0100, kAtZero, "dw 00100h", "", "no statement gives this word"},
    {0x7F00, kAtZero, "dw 07F00h", "", "no statement gives this word"},
    {0x4100, kAtZero, "dw 04100h", "", "no statement gives this word"},
    {0x4000, kAtZero, "set_pwm 0", "", ""},
    {0x40FF, kAtZero, "set_pwm 255", "", ""},
    {0x8463, kAtZero, "set_pwm rd", "", ""},
    {0x8431, kAtZero, "ramp ra, 1, -rb", "", ""},
    {0x8406, kAtZero, "ramp rb, 0, +rc", "", ""},
    {0x842F, kAtZero, "ramp rd, 1, +rd", "", ""},
    // Arithmetic; with rd the mux words come first.
    {0x900A, kAtZero, "ld ra, 10", "", ""},
    {0x94FF, kAtZero, "ld rb, 255", "", ""},
    {0x9920, kAtZero, "add rc, 32", "", ""},
    {0x9201, kAtZero, "sub ra, 1", "", ""},
    {0x970B, kAtZero, "add rb, rc, rd", "", ""},
    {0x971B, kAtZero, "sub rb, rc, rd", "", ""},
    {0x9320, kAtZero, "dw 09320h", "", "no statement gives this word"},
    {0x9D00, kAtZero, "mux_clr", "mux_sel 0 | add rd, 0", ""},
    {0x9D09, kAtZero, "mux_sel 9", "add rd, 9", ""},
    {0x9D10, kAtZero, "mux_sel 16", "add rd, 16", ""},
    {0x9D0A, kAtZero, "add rd, 10", "", ""},
    {0x9D80, kAtZero, "mux_map_next", "add rd, 128", ""},
    {0x9D81, kAtZero, "mux_ld_next", "add rd, 129", ""},
    {0x9DC0, kAtZero, "mux_map_prev", "add rd, 192", ""},
    {0x9DC1, kAtZero, "mux_ld_prev", "add rd, 193", ""},
    {0x9C09, kAtZero, "mux_map_start L09", "ld rd, 9", ""},
    {0x9C8A, kAtZero, "mux_ld_end L0A", "ld rd, 138", ""},
    {0x9E09, kAtZero, "mux_ld_start L09", "sub rd, 9", ""},
    {0x9F0A, kAtZero, "mux_ld_addr L0A", "add rd, rc, rc", ""},
    {0x9F1F, kAtZero, "mux_ld_addr L1F", "sub rd, rd, rd", ""},
    {0x9F89, kAtZero, "mux_map_addr L09", "", ""},
    {0x9FE0, kAtZero, "mux_map_addr L60", "", ""},
    // A mux label past the memory: the arithmetic reading, or dw when there is none.
    {0x9C7F, kAtZero, "ld rd, 127", "", ""},
    {0x9F7F, kAtZero, "dw 09F7Fh", "", "would be mux_ld_addr L7F, but no label can stand at 7F"},
    {0x9F7F, {10, 0, 200}, "mux_ld_addr L7F", "", ""},
    {0x9E80, kAtZero, "sub rd, 128", "", ""},
    // end, int, trigger.
    {0xC400, kAtZero, "int", "", ""},
    {0xC000, kAtZero, "end", "", ""},
    {0xC800, kAtZero, "end r", "", ""},
    {0xD000, kAtZero, "end i", "", ""},
    {0xD800, kAtZero, "end i, r", "", ""},
    {0xC001, kAtZero, "dw 0C001h", "", "no statement gives this word"},
    {0xE084, kAtZero, "trigger w1, s2", "", ""},
    {0xF000, kAtZero, "trigger we", "", ""},
    {0xE042, kAtZero, "trigger s1e", "", ""},
    {0xE180, kAtZero, "trigger w12", "", ""},
    {0xF3CE, kAtZero, "trigger w123e, s123e", "", ""},
    {0xE000, kAtZero, "trigger w", "", ""},
    {0xE001, kAtZero, "dw 0E001h", "", "no statement gives this word"},
    // branch: relative to the segment, a label before it when the sum passes the memory.
    {0xA280, {3, 0, 96}, "branch 5, L00", "", ""},
    {0xBF80, {8, 5, 96}, "branch 63, L05", "", ""},
    {0xA17B, {6, 5, 96}, "branch 2, L00", "", ""},
    {0x87EC, {6, 5, 96}, "branch ra, L00", "", ""},
    {0x8605, {7, 5, 96}, "branch rb, L06", "", ""},
    {0xA0E0, {0, 0, 96}, "branch 1, L60", "", ""},
    {0xA061, kAtZero, "dw 0A061h", "", "would be branch 0, L61, but no label can stand at 61"},
    {0xA061, {0, 0, 200}, "branch 0, L61", "", ""},
    // Jumps: a forward skip from the jump's own address.
    {0x8811, {1, 0, 96}, "jne ra, rb, L03", "", ""},
    {0x8C3B, {6, 5, 96}, "jge rc, rd, L0A", "", ""},
    {0x8A04, kAtZero, "jl rb, ra, L01", "", ""},
    {0x8E01, {6, 5, 96}, "je ra, rb, L07", "", ""},
    {0x89F0, {64, 0, 96}, "jne ra, ra, L60", "", ""},
    {0x89F0, {65, 0, 96}, "dw 089F0h", "", "would be jne ra, ra, L61, but no label can stand at 61"},
    // A B in the hexadecimal digits would make the literal binary, so it is binary.
    {0x80B0, kAtZero, "dw 1000000010110000b", "", "no statement gives this word"},
    {0xCB00, kAtZero, "dw 1100101100000000b", "", "no statement gives this word"},
    {0x8000, kAtZero, "dw 08000h", "", "no statement gives this word"},
};
// clang-format on

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : " | ") + t;
  return text;
}

TEST(Decoder, ReadingsOthersAndNotes) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.word << " at " << r.site.address);
    const Decoded d = decodeWord(r.word, r.site);
    EXPECT_EQ(d.chosen.text, r.statement);
    EXPECT_EQ(joined(d.others), r.others);
    EXPECT_EQ(d.note, r.note);
  }
}

TEST(Decoder, TargetIsTheAddressOfTheLabel) {
  struct Target {
    std::uint16_t word;
    Site site;
    std::int64_t address;
  };
  const Target kTargets[] = {
      {0xA17B, {6, 5, 96}, 0x00},   {0x8605, {7, 5, 96}, 0x06},   {0x8C3B, {6, 5, 96}, 0x0A},
      {0x9C09, {40, 30, 96}, 0x09}, {0xA0E0, {90, 80, 96}, 0x30}, {0xA061, {0, 0, 200}, 0x61},
  };
  for (const Target& t : kTargets) {
    SCOPED_TRACE(testing::Message() << std::hex << t.word);
    const Decoded d = decodeWord(t.word, t.site);
    ASSERT_TRUE(d.chosen.target.has_value());
    EXPECT_EQ(*d.chosen.target, t.address);
  }
  EXPECT_FALSE(decodeWord(0x900A, kAtZero).chosen.target.has_value());
}

// How many words of each range no statement gives at address 0 with no segment, counted
// from the bit tables: each count is the range's size minus the words some statement
// can write there with its label inside the 96 words.
TEST(Decoder, WordsThatBecomeDw) {
  struct Range {
    unsigned first;
    unsigned last;
    int dw;
  };
  const Range kRanges[] = {
      {0x0000, 0x3FFF, 32},    // fine prescale: -0 increment at each of 32 counts
      {0x4000, 0x7FFF, 287},   // 41xx (count 0, -0 increment .. -255) and -0 at counts 1-31
      {0x8000, 0x83FF, 1024},  // nothing
      {0x8400, 0x85FF, 444},   // all but 64 ramp x, p, y and 4 set_pwm x
      {0x8600, 0x87FF, 124},   // branch x to 97-127, four variables
      {0x8800, 0x8FFF, 0},     // every skip from address 0 lands inside
      {0x9000, 0x9FFF, 734},   // 3 x 224 past add/sub x, y, z; 31 + 31 mux targets past 96
      {0xA000, 0xBFFF, 1984},  // branch n to 97-127, 64 counts
      {0xC000, 0xDFFF, 8187},  // all but four end words and int
      {0xE000, 0xFFFF, 7936},  // all but 2^8 trigger words
  };
  for (const Range& r : kRanges) {
    SCOPED_TRACE(testing::Message() << std::hex << r.first);
    int dw = 0;
    for (unsigned w = r.first; w <= r.last; ++w)
      if (decodeWord(static_cast<std::uint16_t>(w), kAtZero).chosen.form == &kDw) ++dw;
    EXPECT_EQ(dw, r.dw);
  }
}

}  // namespace
}  // namespace nimtor
