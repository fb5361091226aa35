/*
 * Checks how printableText and characterCount treat well-formed and malformed UTF-8. Both are held
 * to the same idea of a valid sequence, so the tables share their awkward inputs: cut-short and
 * overlong forms, surrogates and values past U+10FFFF.
 */
#include "runtime/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace nimtor {
namespace {

TEST(printableText, KeepsValidTextAndReplacesTheRest) {
  struct Row {
    std::string_view why;
    std::string_view text;
    std::string_view printable;
  };
  // Each byte that belongs to no valid sequence becomes its own U+FFFD, so E2 82 gives two; a
  // well-formed but unprintable character gives one, as C2 85 does. The NUL row needs its length
  // given, or the view would end at the a.
  const Row kRows[] = {
      {"ASCII", "prog-1.src", "prog-1.src"},
      {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA1",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA1"},
      {"a Latin-1 byte", "caf\xE9.src", "caf\uFFFD.src"},
      {"a sequence cut short", "a\xE2\x82", "a\uFFFD\uFFFD"},
      {"a sequence cut by ASCII", "\xC3x", "\uFFFDx"},
      {"overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"line end, tab, escape, DEL", "a\nb\tc\x1B[0md\x7F", "a\uFFFDb\uFFFDc\uFFFD[0md\uFFFD"},
      {"NUL", std::string_view("a\0b", 3), "a\uFFFDb"},
      {"C1 control NEL, then no-break space", "\xC2\x85|\xC2\xA0", "\uFFFD|\xC2\xA0"},
      {"the replacement character itself", "\uFFFD", "\uFFFD"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(printableText(r.text), r.printable);
  }
}

TEST(characterCount, SequencesAndStrayBytes) {
  using namespace std::string_view_literals;
  struct Row {
    std::string_view text;
    std::size_t characters;
  };
  // A stray byte counts as one character, matching the single U+FFFD it prints as; a tab counts as
  // one too, which makes the second row 7.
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
