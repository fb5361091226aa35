// Emission: where words land in the image, how the counter moves, and the cell text.
#include "codegen/emit.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

// Sets the emitting pass by hand so that the emit functions can be called without assembling a
// source. Counter and image carry over between calls on the same fixture.
struct Fixture {
  AssemblerContext ctx;
  Fixture() { ctx.pass = Pass::Emitting; }
};

// Address 95 is the last of the 96 words. Reading image[95] again shows that the word beyond
// memory did not overwrite it.
TEST(EmitStatement, StoresInsideMemoryOnly) {
  Fixture f;
  f.ctx.locationCounter = 95;
  emitStatement(f.ctx, 0x1234);
  EXPECT_EQ(f.ctx.image[95], 0x1234);
  EXPECT_EQ(f.ctx.locationCounter, 96);
  emitStatement(f.ctx, 0xFFFF);  // beyond memory: counted, not stored
  EXPECT_EQ(f.ctx.locationCounter, 97);
  EXPECT_EQ(f.ctx.image[95], 0x1234);
}

TEST(EmitStatement, KeepsOnlyBits15To0) {
  Fixture f;
  emitStatement(f.ctx, -1);
  emitStatement(f.ctx, 0x1'2345);
  EXPECT_EQ(f.ctx.image[0], 0xFFFF);
  EXPECT_EQ(f.ctx.image[1], 0x2345);
}

// Address and word are padded to two and four hex digits but not cut to them: 256 prints as 100,
// and -1 as FFFFFFFF although the image takes only FFFF.
TEST(EmitStatement, CellIsAddressSpaceWordFourSpaces) {
  struct Row {
    std::int64_t address;
    std::int64_t word;
    std::string_view cell;
  };
  constexpr Row kRows[] = {
      {0, 0xC400, "00 C400    "},    {10, 0x9D00, "0A 9D00    "},
      {0x60, 0x0000, "60 0000    "}, {256, 0x0001, "100 0001    "},
      {5, -1, "05 FFFFFFFF    "},    {0x1'0000'0000, 0x12, "100000000 0012    "},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.cell);
    Fixture f;
    f.ctx.locationCounter = r.address;
    emitStatement(f.ctx, r.word);
    EXPECT_EQ(f.ctx.cell, r.cell);
  }
}

// The 5555 placed beforehand tells an untouched word from a stored 0000, which the cell would show
// in both cases.
TEST(EmitWithoutWord, CellAndAddressButNoWord) {
  Fixture f;
  f.ctx.image[3] = 0x5555;
  f.ctx.locationCounter = 3;
  emitWithoutWord(f.ctx, 0);
  EXPECT_EQ(f.ctx.cell, "03 0000    ");
  EXPECT_EQ(f.ctx.image[3], 0x5555);
  EXPECT_EQ(f.ctx.locationCounter, 4);
}

// While emitting, the counter must stay put here, because emitStatement and emitWithoutWord
// advance it themselves; counting twice would give a statement two addresses.
TEST(CountOnly, SizingPassCountsEmittingPassDoesNot) {
  Fixture f;
  EXPECT_FALSE(countOnly(f.ctx));
  EXPECT_EQ(f.ctx.locationCounter, 0);
  f.ctx.pass = Pass::Sizing;
  EXPECT_TRUE(countOnly(f.ctx));
  EXPECT_EQ(f.ctx.locationCounter, 1);
  EXPECT_EQ(f.ctx.cell, "");
}

// A 97th word is still listed, at address 60, and replaces the free-memory line, but it is not
// counted as an error.
TEST(ProgramSize, NinetySixWordsFitTheNinetySeventhDoesNot) {
  std::string full;
  for (int i = 0; i < 96; ++i) full += "int\n";
  const Assembly fits = assembleText(full);
  EXPECT_EQ(fits.console, "Free memory: 0\nErrors: 0\n");
  EXPECT_EQ(fits.program.words[95], 0xC400);

  const Assembly over = assembleText(full + "mux_clr\n");
  EXPECT_EQ(over.console, "Not enough memory\nErrors: 0\n");
  EXPECT_EQ(test::listingRow(over, 97), " 97 60 9D00    mux_clr");
}

TEST(ProgramSize, CounterPastThirtyTwoBitsStaysExact) {
  // 70000 reservations of 65535 words each run the counter past 2^32.
  std::string source;
  for (int i = 0; i < 70000; ++i) source += "ds 65535\n";
  source += "far: int\n";
  const Assembly a = assembleText(source);
  // The product is 4587450000, or 1116EEE90 in hex; a 32-bit counter would lose the leading 1. The
  // LL suffix keeps the multiplication from overflowing int.
  EXPECT_EQ(a.locationCounter, 70000LL * 65535 + 1);
  EXPECT_NE(a.list.find("far = 1116EEE90\r\n"), std::string::npos);
  EXPECT_NE(a.list.find("70001 1116EEE90 C400    far: int\r\n"), std::string::npos);
  EXPECT_EQ(a.console, "Not enough memory\nErrors: 0\n");
}

}  // namespace
}  // namespace nimtor
