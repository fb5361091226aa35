// Disassemble, reassemble, compare: every program file nimtor writes must come back
// byte for byte from the program nimtor-dis prints, with no error on any line.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <variant>

#include "asm/report.hpp"
#include "disasm/program_file.hpp"
#include "disasm/program_printer.hpp"
#include "support/process.hpp"

namespace nimtor::test {
namespace {

struct Files {
  std::string object;
  std::string binary;
};

using Words = std::array<std::uint16_t, 96>;
using Segments = std::vector<std::pair<std::string, std::int64_t>>;  // in table order

// The object file as its layout describes it: twelve rows of sixteen "HH " bytes, then
// "@ address name" per segment, CR LF. Written digit by digit: the exhaustive test lays
// out 131,072 of them.
std::string objectFile(const Words& words, const Segments& segments) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(12 * 50, ' ');
  char* o = text.data();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const unsigned w = words[i];
    char* at = o + (i / 8) * 50 + (i % 8) * 6;
    at[0] = kHex[w >> 12];
    at[1] = kHex[(w >> 8) & 15];
    at[3] = kHex[(w >> 4) & 15];
    at[4] = kHex[w & 15];
  }
  for (std::size_t row = 0; row < 12; ++row) {
    o[row * 50 + 48] = '\r';
    o[row * 50 + 49] = '\n';
  }
  for (const auto& [name, address] : segments) {
    std::string digits;
    for (std::int64_t v = address; v != 0 || digits.size() < 2; v /= 16)
      digits.insert(digits.begin(), kHex[v % 16]);
    text += "@ " + digits + " " + name + "\r\n";
  }
  return text;
}

// The program nimtor-dis prints for a file, or the reader's message.
std::string disassemble(std::string_view file) {
  const std::variant<ProgramFile, FileFault> read = readProgramFile(file);
  if (const auto* fault = std::get_if<FileFault>(&read)) return "unreadable: " + fault->message;
  return printProgram(std::get<ProgramFile>(read), "round trip");
}

// The program printed for the object (or binary) file reassembles without error into the
// same binary file and, from the object file, which keeps the names, the same object file.
::testing::AssertionResult roundTrips(const Files& original, bool fromBinary) {
  const std::string program = disassemble(fromBinary ? original.binary : original.object);
  const Assembly a = assembleText(program);
  if (a.errorCount != 0)
    return ::testing::AssertionFailure() << "errors:\n" << a.console << "in:\n" << program;
  if (a.binary != original.binary)
    return ::testing::AssertionFailure() << "binary file differs for:\n" << program;
  if (!fromBinary && a.object != original.object)
    return ::testing::AssertionFailure() << "object file differs for:\n" << program;
  return ::testing::AssertionSuccess();
}

// The same check on the passes alone, from the object file: 131,072 runs of assembleText
// would spend most of their time on listing buffers. The files are a function of the
// image and the segment table, so equal images and tables mean identical files.
::testing::AssertionResult passesRoundTrip(const Words& words, const Segments& segments) {
  const std::variant<ProgramFile, FileFault> fromObject =
      readProgramFile(objectFile(words, segments));
  if (fromObject.index() != 0) return ::testing::AssertionFailure() << "unreadable file";
  const std::string program = printProgram(std::get<ProgramFile>(fromObject), "round trip");
  AssemblerContext ctx;
  LineSink discard;
  runPasses(ctx, program, discard);
  if (ctx.errorCount != 0 || ctx.locationCounter > 96)
    return ::testing::AssertionFailure() << "errors or overflow in:\n" << program;
  bool same = ctx.segments.size() == segments.size();
  for (std::size_t i = 0; same && i < words.size(); ++i) same = ctx.image[i] == words[i];
  for (std::size_t i = 0; same && i < segments.size(); ++i) {
    same = ctx.segments.sorted()[i].name == segments[i].first &&
           ctx.segments.sorted()[i].value == segments[i].second;
  }
  if (!same) return ::testing::AssertionFailure() << "files differ for:\n" << program;
  return ::testing::AssertionSuccess();
}

// Every word, at address 0 with no segment, and at 05h inside segment Tail from 03h (so a
// branch target differs from the absolute address, and may lie before the segment).
class EveryWord : public ::testing::TestWithParam<unsigned> {};

TEST_P(EveryWord, RoundTripsAtZeroAndInsideASegment) {
  const unsigned high = GetParam();
  for (unsigned low = 0; low < 0x1000; ++low) {
    const auto word = static_cast<std::uint16_t>(high << 12 | low);
    Words atZero{};
    atZero[0] = word;
    Words inSegment{};
    inSegment[5] = word;
    ASSERT_TRUE(passesRoundTrip(atZero, {})) << std::hex << word << " at 0";
    ASSERT_TRUE(passesRoundTrip(inSegment, {{"main", 0}, {"Tail", 3}})) << std::hex << word;
  }
}

INSTANTIATE_TEST_SUITE_P(HighDigit, EveryWord, ::testing::Range(0u, 16u));

// A number from 0 to n - 1.
unsigned below(std::mt19937& rng, std::size_t n) {
  return static_cast<unsigned>(rng() % n);
}

// Random words drawn mostly from the families that carry labels, so that targets fall
// everywhere: before the segment, past the last word, past the memory.
std::uint16_t randomWord(std::mt19937& rng) {
  struct Family {
    std::uint16_t base;
    std::uint16_t operandBits;
  };
  static constexpr Family kFamilies[] = {
      {0x0000, 0x7FFF},  // wait, ramp t, i, set_pwm n
      {0x8400, 0x007F},  // ramp x, p, y, set_pwm x
      {0x8600, 0x01FF},  // branch x, label
      {0x8800, 0x07FF},  // jne, jl, jge, je
      {0x9000, 0x0FFF},  // ld, add, sub, and the mux words among them
      {0x9C00, 0x03FF},  // the mux words
      {0xA000, 0x1FFF},  // branch n, label
      {0xC000, 0x1C00},  // end, int
      {0xE000, 0x1FFF},  // trigger
      {0x0000, 0xFFFF},  // anything
  };
  const Family& f = kFamilies[below(rng, std::size(kFamilies))];
  return static_cast<std::uint16_t>(f.base | (rng() & f.operandBits));
}

std::string randomName(std::mt19937& rng) {
  static constexpr std::string_view kCharacters = "aAbBzZ_09;.:-";
  std::string name;
  for (unsigned length = below(rng, 5); length > 0; --length)
    name += kCharacters[below(rng, kCharacters.size())];
  return name;
}

// A source of dw words and segments, with zero runs, repeated names and, now and then,
// segments beyond the memory; assembled, it gives the files to round-trip.
std::string randomSource(std::mt19937& rng) {
  std::string source;
  const unsigned length = below(rng, 97);
  const unsigned segmentChance = below(rng, 4);
  for (unsigned address = 0; address < length; ++address) {
    if (below(rng, 16) < segmentChance) source += ".segment " + randomName(rng) + "\n";
    const bool zero = below(rng, 8) == 0;
    source += "dw " + std::to_string(zero ? 0 : randomWord(rng)) + "\n";
  }
  if (below(rng, 4) == 0) source += "ds " + std::to_string(below(rng, 300)) + "\n.segment far\n";
  return source;
}

TEST(RoundTrip, RandomImagesWithRandomSegmentTables) {
  std::mt19937 rng(20240916);
  for (int i = 0; i < 2000; ++i) {
    const std::string source = randomSource(rng);
    const Assembly a = assembleText(source);
    ASSERT_EQ(a.errorCount, 0) << source;
    const Files original{a.object, a.binary};
    for (bool fromBinary : {false, true})
      ASSERT_TRUE(roundTrips(original, fromBinary)) << "source:\n" << source;
  }
}

// Whatever the reader accepts, however the bytes were damaged, comes back: the words and
// the segment table the passes leave are the ones read. Everything else is a fault.
TEST(RoundTrip, DamagedFilesAreRefusedOrComeBack) {
  std::mt19937 rng(8);
  const Assembly a = assembleText(".segment main\nmux_clr\nbranch 3, x\n.segment b\nx: end i\n");
  static constexpr std::string_view kBytes = "0159ABEFabef@ \r\n\x1A,;:-";
  int accepted = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string file = i % 2 == 0 ? a.object : a.binary;
    for (unsigned n = 1 + below(rng, 3); n > 0; --n) {
      const std::size_t at = below(rng, file.size());
      switch (below(rng, 3)) {
        case 0:
          file[at] = kBytes[below(rng, kBytes.size())];
          break;
        case 1:
          file.erase(at, 1 + below(rng, 8));
          break;
        default:
          file.insert(at, 1, kBytes[below(rng, kBytes.size())]);
      }
    }
    const std::variant<ProgramFile, FileFault> read = readProgramFile(file);
    if (std::holds_alternative<FileFault>(read)) continue;
    ++accepted;
    const ProgramFile& p = std::get<ProgramFile>(read);
    const std::string program = printProgram(p, "damaged");
    AssemblerContext ctx;
    LineSink discard;
    runPasses(ctx, program, discard);
    ASSERT_EQ(ctx.errorCount, 0) << program;
    for (std::size_t w = 0; w < p.words.size(); ++w) ASSERT_EQ(ctx.image[w], p.words[w]);
    ASSERT_EQ(ctx.segments.size(), p.segments.size()) << program;
    for (std::size_t s = 0; s < p.segments.size(); ++s) {
      EXPECT_EQ(ctx.segments.sorted()[s].name, p.segments[s].name);
      EXPECT_EQ(ctx.segments.sorted()[s].value, p.segments[s].address);
    }
  }
  EXPECT_GT(accepted, 0);
}

// Map rows print as dw, and a .hex left with a blank line at its end by an editor still
// gives the program of the file nimtor wrote.
TEST(RoundTrip, MapTablesAndABlankLineAtTheEnd) {
  const Assembly a = assembleText(R"(.segment main
        mux_ld_start run
        mux_ld_end   last
        mux_map_start run
        mux_map_next
        mux_map_addr all
        end
run:    dw 01001001b
        dw 0
        dw 1000000000000001b
last:   dw 100000000b
        rst
all:    dw 111111111b
)");
  ASSERT_EQ(a.errorCount, 0);
  for (const std::string tail : {"", "\r\n", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    const std::string program = disassemble(a.object + tail);
    EXPECT_NE(program.find("        dw 001001001b               ; 06 0049  LEDs 1, 4, 7\n"),
              std::string::npos)
        << program;
    const Assembly again = assembleText(program);
    EXPECT_EQ(again.errorCount, 0) << program;
    EXPECT_EQ(again.object, a.object) << program;
    EXPECT_EQ(again.binary, a.binary) << program;
  }
  EXPECT_TRUE(roundTrips({a.object, a.binary}, true));
}

TEST(RoundTrip, BundledExamples) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(NIMTOR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".src") continue;
    SCOPED_TRACE(entry.path().string());
    const Assembly a = assembleText(readBytes(entry.path()));
    ASSERT_EQ(a.errorCount, 0);
    for (bool fromBinary : {false, true}) EXPECT_TRUE(roundTrips({a.object, a.binary}, fromBinary));
    ++examples;
  }
  EXPECT_GT(examples, 0);
}

}  // namespace
}  // namespace nimtor::test
