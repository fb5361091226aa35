#include "runtime/name_table.hpp"

#include <gtest/gtest.h>

#include <cctype>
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
  list.add("b", 1, 10);
  ASSERT_EQ(names(list), std::vector<std::string>{"b"});
  list.add("B", 2, 20);
  list.add("a", 3, 30);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.valueOf("B"), 1);
  EXPECT_FALSE(list.repeatedAt(10));
  EXPECT_TRUE(list.repeatedAt(20));
  EXPECT_FALSE(list.repeatedAt(30));
}

// The table sorts by name, but tells the repeated additions by line, whatever the order.
TEST(NameTable, RepeatedAdditionsByLine) {
  NameTable list;
  const std::pair<const char*, std::int64_t> kAdded[] = {{"b", 1}, {"a", 2}, {"B", 3},
                                                         {"A", 4}, {"c", 5}, {"a", 6}};
  for (const auto& [name, line] : kAdded) list.add(name, line * 100, line);
  for (std::int64_t line = 1; line <= 6; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(list.repeatedAt(line), line == 3 || line == 4 || line == 6);
  }
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.valueOf("A"), 200);
  EXPECT_EQ(list.valueOf("b"), 100);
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
    list.add(p.a, 1, 1);
    list.add(p.b, 2, 2);
    EXPECT_FALSE(list.repeatedAt(1));
    EXPECT_EQ(list.repeatedAt(2), p.same);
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

// Names that agree in their first sixteen bytes are told apart by the rest. Enough of
// them for the table's arrays to take memory laid out for large pages.
TEST(NameTable, ManyNamesInReverseOrder) {
  constexpr int kCount = 100000;
  for (const std::string prefix : {"l", "long_label_name_"}) {
    SCOPED_TRACE(prefix);
    const std::size_t size = prefix.size() + 6;
    // The table keeps views of its names, as of a source text that outlives it.
    std::string text;
    for (int i = kCount - 1; i >= 0; --i) text += prefix + std::to_string(100000 + i);
    NameTable list;
    for (int i = kCount - 1; i >= 0; --i)
      list.add(std::string_view(text).substr(static_cast<std::size_t>(kCount - 1 - i) * size, size),
               i);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount));
    std::string upper = prefix;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Every name, so that each edge between the blocks a search starts from is crossed.
    for (int i = 0; i < kCount; ++i) {
      ASSERT_EQ(list.valueOf(upper + std::to_string(100000 + i)), i);
      ASSERT_EQ(list.sorted()[static_cast<std::size_t>(i)].value, i);
    }
    EXPECT_FALSE(list.valueOf(upper + "1000000"));
    EXPECT_FALSE(list.valueOf(upper + "10000"));
  }
}

}  // namespace
}  // namespace nimtor
