#include "runtime/name_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimtor {
namespace {

std::vector<std::string> names(const NameTable& table) {
  std::vector<std::string> out;
  for (const NameTable::Entry& e : table.sorted()) out.emplace_back(e.name);
  return out;
}

TEST(NameTable, FirstAdditionKeepsValueAndSpelling) {
  NameTable list;
  list.add("Loop", 3);
  list.add("LOOP", 7);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.valueOf("loop"), 3);
  EXPECT_EQ(names(list), std::vector<std::string>{"Loop"});
}

TEST(NameTable, FirstAdditionWinsAcrossReads) {
  // A read between the two additions must not let the later one replace the first.
  NameTable list;
  list.add("b", 1);
  ASSERT_EQ(names(list), std::vector<std::string>{"b"});
  list.add("B", 2);
  list.add("a", 3);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.valueOf("B"), 1);
}

TEST(NameTable, SortsCaseInsensitivelyAndFindsEveryEntry) {
  NameTable list;
  for (const char* name : {"zeta", "Alpha", "beta", "", "ALPHA2", "_x", "Mid"})
    list.add(name, static_cast<std::int64_t>(std::string_view(name).size()));
  EXPECT_EQ(names(list),
            (std::vector<std::string>{"", "_x", "Alpha", "ALPHA2", "beta", "Mid", "zeta"}));
  for (const char* name : {"ZETA", "alpha", "Beta", "", "alpha2", "_X", "mid"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(list.valueOf(name));
  }
  EXPECT_FALSE(list.valueOf("alph"));
  EXPECT_FALSE(list.valueOf("zeta "));
}

TEST(NameTable, OnlyAsciiLettersDifferInCase) {
  // Bytes 0x20 apart that are not a letter pair name different entries: @ `, [ {, ] }, ^ ~,
  // and bytes above 0x7F.
  struct Pair {
    std::string a;
    std::string b;
    bool same;
  };
  std::vector<Pair> pairs = {{"@a", "`a", false},
                             {"x[", "x{", false},
                             {"]]]]]]]]]", "}}}}}}}}}", false},
                             {"^~", "~~", false},
                             {"\xC1\xC1", "\xE1\xE1", false},
                             {"Az", "aZ", true},
                             {"a\0", "A\0", true}};
  // A case difference at every place of names from 1 to 20 bytes, and a one-byte
  // difference that is no case difference.
  for (std::size_t size = 1; size <= 20; ++size) {
    const std::string base = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, size);
    for (std::size_t i = 0; i < size; ++i) {
      std::string upper = base;
      upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
      std::string other = base;
      other[i] = '_';
      pairs.push_back({base, upper, true});
      pairs.push_back({base, other, false});
    }
  }
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.a + " / " + p.b);
    NameTable list;
    EXPECT_TRUE(list.add(p.a, 1));
    EXPECT_EQ(list.add(p.b, 2), !p.same);
    EXPECT_EQ(list.size(), p.same ? 1u : 2u);
    EXPECT_EQ(list.valueOf(p.b), p.same ? 1 : 2);
  }
}

TEST(NameTable, KeepsSixtyFourBitValues) {
  NameTable list;
  list.add("far", 5'000'000'000);
  list.add("neg", -5);
  EXPECT_EQ(list.valueOf("far"), 5'000'000'000);
  EXPECT_EQ(list.valueOf("neg"), -5);
}

TEST(NameTable, ManyNamesInReverseOrder) {
  constexpr int kCount = 20000;
  // The table keeps views of its names, as of a source text that outlives it.
  std::string text;
  for (int i = kCount - 1; i >= 0; --i) text += "l" + std::to_string(100000 + i);
  NameTable list;
  for (int i = kCount - 1; i >= 0; --i)
    list.add(std::string_view(text).substr(static_cast<std::size_t>(kCount - 1 - i) * 7, 7), i);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; i += 997) {
    EXPECT_EQ(list.valueOf("L" + std::to_string(100000 + i)), i);
    EXPECT_EQ(list.sorted()[static_cast<std::size_t>(i)].value, i);
  }
}

}  // namespace
}  // namespace nimtor
