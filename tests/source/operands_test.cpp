// Number and variable operands: which notation a literal is read in, the 64-bit reading
// cut to 32 bits, the clamp at 65535, and the message of each unreadable form.
#include "source/operands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

struct NumberRow {
  std::string_view token;
  std::int32_t value;
  std::string_view message;
};

void expectNumbers(std::initializer_list<NumberRow> rows) {
  for (const NumberRow& r : rows) {
    SCOPED_TRACE(std::string(r.token));
    const ParsedNumber n = parseNumber(r.token);
    EXPECT_EQ(n.value, r.value);
    EXPECT_EQ(n.fault, r.message);
  }
}

TEST(ParseNumber, Decimal) {
  expectNumbers({
      {"10", 10, ""},
      {"0", 0, ""},
      {"007", 7, ""},
      {"+10", 10, ""},
      {"-5", -5, ""},
      {"-0", 0, ""},
      {"-", -1, "wrong dec format"},
      {"+", -1, "wrong dec format"},
      {"+-1", -1, "wrong dec format"},
      {"1.5", 1, ""},
      {"1F", 1, ""},
      {"x10", -1, "wrong dec format"},
      {";", -1, "wrong dec format"},
      {"0x1F", 0, ""},
      // White space other than the delimiters can sit inside a token.
      {"\r12", 12, ""},
      {"\v\f-3", -3, ""},
  });
}

TEST(ParseNumber, ClampAbove65535) {
  expectNumbers({
      {"65535", 65535, ""},
      {"65536", 65535, "too big number"},
      {"99999", 65535, "too big number"},
      {"2147483647", 65535, "too big number"},
      {"0FFFFh", 65535, ""},
      {"10000h", 65535, "too big number"},
      {"0x10000h", 65535, "too big number"},
      {"1111111111111111b", 65535, ""},
      {"11111111111111111b", 65535, "too big number"},
  });
}

// The number is read in 64 bits (saturating at both ends of that range) and its low 32
// bits are the result, so a huge literal can come out small or negative.
TEST(ParseNumber, Low32BitsOfA64BitReading) {
  expectNumbers({
      {"4294967296", 0, ""},
      {"4294967297", 1, ""},
      {"4294967295", -1, ""},
      {"2147483648", -2147483647 - 1, ""},
      {"9223372036854775807", -1, ""},
      // Beyond 64 bits: the largest value (low 32 bits all ones), not a wrapped one.
      {"9223372036854775808", -1, ""},
      {"18446744073709551616", -1, ""},
      {"99999999999999999999999999", -1, ""},
      {"-9223372036854775808", 0, ""},
      {"-9223372036854775809", 0, ""},
      {"-4294967295", 1, ""},
      {"FFFFFFFFh", -1, ""},
      {"7FFFFFFF00000005h", 5, ""},
      {"8000000000000000h", -1, ""},
      {"10000000000000000h", -1, ""},
      {"-8000000000000000h", 0, ""},
  });
}

TEST(ParseNumber, Hexadecimal) {
  expectNumbers({
      {"ffh", 255, ""},
      {"FFH", 255, ""},
      {"0FFh", 255, ""},
      {"0x1Fh", 31, ""},
      {"0X1fH", 31, ""},
      {"0XH", 0, ""},
      {"0xgh", 0, ""},
      {"-0x10h", -16, ""},
      {"12h34", 18, ""},
      {"h12", -1, "wrong hex format"},
      {"-10h", -16, ""},
      {"+1Ah", 26, ""},
      {"h", -1, "wrong hex format"},
      {"-h", -1, "wrong hex format"},
      {"xh", -1, "wrong hex format"},
  });
}

// A B anywhere makes the literal binary, even where it looks hexadecimal or names a label.
TEST(ParseNumber, Binary) {
  expectNumbers({
      {"101b", 5, ""},
      {"101B", 5, ""},
      {"b", 0, ""},
      {"B", 0, ""},
      {"0b101", 0, ""},
      {"1b0x", 1, ""},
      {"102b", -1, "wrong bin format"},
      {"-101b", -1, "wrong bin format"},
      {"1bh", 1, ""},
      {"0BH", 0, ""},
      {"abh", -1, "wrong bin format"},
      {"beefh", 0, ""},
      {"label", -1, "wrong bin format"},
      {"rb", -1, "wrong bin format"},
      // Bits shifted past bit 31 are lost.
      {"11111111111111111111111111111111b", -1, ""},
      {"100000000000000000000000000000001b", 1, ""},
      {"10000000000000000000000000000000b", -2147483647 - 1, ""},
  });
}

// How much of a token each reader takes; the rest is what the warnings call ignored.
TEST(Parsers, SayHowMuchTheyRead) {
  struct Row {
    std::string_view token;
    std::size_t number;   // parseNumber
    std::size_t time;     // parseTime, 0 for none
    std::size_t decimal;  // parseDecimal, 0 for none
  };
  constexpr Row kRows[] = {
      {"10", 2, 2, 2},
      {"10xyz", 2, 2, 2},
      {"10abc", 4, 2, 2},     // the b makes it binary
      {"-5", 2, 2, 2},
      {"0x80", 1, 1, 1},      // the 0 alone: no h anywhere
      {"0x80h", 5, 1, 1},     // hexadecimal, its h included
      {"0BEEFh", 2, 1, 1},    // binary up to the B
      {"0FFh", 4, 1, 1},
      {"FFh", 3, 0, 0},
      {"1.5", 1, 3, 1},
      {"0.1s", 1, 3, 1},
      {"1e-3x", 1, 4, 1},
      {"1e", 1, 1, 1},        // an exponent without digits is not read
      {".5", 0, 2, 0},
      {"x", 0, 0, 0},
      {"101b", 4, 3, 3},
      {"12b3", 3, 2, 2},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.token));
    EXPECT_EQ(parseNumber(r.token).length, r.number);
    const std::optional<ParsedTime> t = parseTime(r.token);
    EXPECT_EQ(t ? t->length : 0, r.time);
    const std::optional<ParsedDecimal> d = parseDecimal(r.token);
    EXPECT_EQ(d ? d->length : 0, r.decimal);
  }
}

TEST(ParseVariable, ExactLowerCaseNames) {
  struct Row {
    std::string_view token;
    int number;
  };
  constexpr Row kRows[] = {
      {"ra", 0},  {"rb", 1},  {"rc", 2},   {"rd", 3}, {"re", -1},  {"RA", -1},
      {"Ra", -1}, {"rA", -1}, {"ra;", -1}, {"r", -1}, {"rab", -1}, {"0", -1},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.token));
    const std::optional<unsigned> x = parseVariable(r.token);
    EXPECT_EQ(x ? static_cast<int>(*x) : -1, r.number);
  }
}

// Reading a number must not change the line that the listing echoes.
TEST(ParseNumber, ListingEchoKeepsTheWrittenCase) {
  const Assembly a = assembleText("dw 0ffh\nld rb, 1bh\n");
  EXPECT_EQ(test::listingRow(a, 1), "  1 00 00FF    dw 0ffh");
  EXPECT_EQ(test::listingRow(a, 2), "  2 01 9401    ld rb, 1bh");
}

}  // namespace
}  // namespace nimtor
