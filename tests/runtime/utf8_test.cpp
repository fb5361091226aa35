#include "runtime/utf8.hpp"

#include <gtest/gtest.h>

namespace nimtor {
namespace {

TEST(printableText, KeepsValidTextAndReplacesTheRest) {
  struct Row {
    std::string_view why;
    std::string_view text;
    std::string_view printable;
  };
  const Row kRows[] = {
      {"ASCII", "prog-1.src", "prog-1.src"},
      {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA1",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xA1"},
      {"a Latin-1 byte", "caf\xE9.src", "caf\xEF\xBF\xBD.src"},
      {"a sequence cut short", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a sequence cut by ASCII", "\xC3x", "\xEF\xBF\xBDx"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three bytes", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"line end, tab, escape, DEL", "a\nb\tc\x1B[0md\x7F",
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD[0md\xEF\xBF\xBD"},
      {"NUL", std::string_view("a\0b", 3), "a\xEF\xBF\xBD" "b"},
      {"C1 control NEL, then no-break space", "\xC2\x85|\xC2\xA0",
       "\xEF\xBF\xBD|\xC2\xA0"},
      {"the replacement character itself", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(printableText(r.text), r.printable);
  }
}

}  // namespace
}  // namespace nimtor
