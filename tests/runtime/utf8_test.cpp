// Characters as diagnostics count them: a valid UTF-8 sequence is one, and so is each
// byte that is not part of one, as a JSON text shows it (U+FFFD).
#include "runtime/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace nimtor {
namespace {

TEST(characterCount, SequencesAndStrayBytes) {
  using namespace std::string_view_literals;
  struct Row {
    std::string_view text;
    std::size_t characters;
  };
  constexpr Row kRows[] = {
      {"", 0},
      {"ld ra\t5", 7},
      {"\xC3\xA9t\xC3\xA9", 3},  // two-byte sequences
      {"\xE2\x82\xAC", 1},       // three bytes
      {"\xF0\x9F\x92\xA1", 1},   // four bytes
      {"\xE9t", 2},              // a Latin-1 byte is no sequence
      {"\xE2\x82", 2},           // a sequence cut short
      {"\xC0\x80", 2},           // an overlong form
      {"\xED\xA0\x80", 3},       // a surrogate
      {"\xF4\x90\x80\x80", 4},   // past U+10FFFF
      {"\x80\x80", 2},           // continuation bytes alone
      {"a\0b"sv, 3},
  };
  for (const Row& r : kRows) EXPECT_EQ(characterCount(r.text), r.characters) << r.text;
}

}  // namespace
}  // namespace nimtor
