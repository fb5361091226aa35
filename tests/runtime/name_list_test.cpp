/*
 * Checks a list that keeps names in sorted order with a 64-bit value each and treats ASCII letters
 * of either case as equal. Names go in through addObject, find turns a name into an index, and
 * strings and objects read the entry at that index. Adding a name that is already there changes
 * nothing, so the first spelling and value stay. Several tests read between or after additions,
 * because a read must not alter which addition wins.
 */
#include "runtime/name_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimtor {
namespace {

// Collects the spellings by rising index, so comparing the result checks the sort order and the
// stored spelling together.
std::vector<std::string> names(const SortedNameList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.count(); ++i) out.emplace_back(list.strings(i));
  return out;
}

TEST(SortedNameList, FirstAdditionKeepsValueAndSpelling) {
  SortedNameList list;
  list.addObject("Loop", 3);
  list.addObject("LOOP", 7);
  const auto index = list.find("loop");
  ASSERT_TRUE(index);
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.strings(*index), "Loop");
  EXPECT_EQ(list.objects(*index), 3);
}

TEST(SortedNameList, FirstAdditionWinsAcrossReads) {
  // A read between the two additions must not let the later one replace the first.
  SortedNameList list;
  // The find below comes while b is the only entry. B must then be dropped as a repeat, although a
  // is still added and sorts in front, moving b to index 1.
  list.addObject("b", 1);
  ASSERT_TRUE(list.find("b"));
  list.addObject("B", 2);
  list.addObject("a", 3);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.objects(*list.find("B")), 1);
}

TEST(SortedNameList, SortsCaseInsensitivelyAndFindsEveryEntry) {
  SortedNameList list;
  for (const char* name : {"zeta", "Alpha", "beta", "", "ALPHA2", "_x", "Mid"})
    list.addObject(name, static_cast<std::int64_t>(std::string_view(name).size()));
  // The underscore, 5F hex, comes before Alpha, so letters are ordered as their lower-case forms:
  // a is 61 hex, while A is 41. A name that is the start of another, as Alpha is of ALPHA2, comes
  // first.
  EXPECT_EQ(names(list),
            (std::vector<std::string>{"", "_x", "Alpha", "ALPHA2", "beta", "Mid", "zeta"}));
  for (const char* name : {"ZETA", "alpha", "Beta", "", "alpha2", "_X", "mid"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(list.find(name));
  }
  // Only a whole name matches: neither a shortened one nor one with a trailing blank is found.
  EXPECT_FALSE(list.find("alph"));
  EXPECT_FALSE(list.find("zeta "));
}

TEST(SortedNameList, OnlyAsciiLettersDifferInCase) {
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
    // Sizes 1 to 20 give 210 places in all, and each place adds one equal and one different pair.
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
    SortedNameList list;
    list.addObject(p.a, 1);
    list.addObject(p.b, 2);
    // When the names are equal the second addition is dropped, leaving one entry with value 1.
    // Otherwise both stay and the second name gives 2.
    EXPECT_EQ(list.count(), p.same ? 1u : 2u);
    EXPECT_EQ(list.valueOf(p.b), p.same ? 1 : 2);
  }
}

TEST(SortedNameList, KeepsSixtyFourBitValues) {
  SortedNameList list;
  list.addObject("far", 5'000'000'000);
  list.addObject("neg", -5);
  EXPECT_EQ(list.objects(*list.find("far")), 5'000'000'000);
  EXPECT_EQ(list.objects(*list.find("neg")), -5);
}

TEST(SortedNameList, ManyNamesInReverseOrder) {
  SortedNameList list;
  constexpr int kCount = 20000;
  // The numbers run from 119999 down to 100000. All have six digits, so text order is number order
  // and the name made from i must end up at index i.
  for (int i = kCount - 1; i >= 0; --i) list.addObject("l" + std::to_string(100000 + i), i);
  ASSERT_EQ(list.count(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; i += 997) {
    const auto index = list.find("L" + std::to_string(100000 + i));
    ASSERT_TRUE(index);
    EXPECT_EQ(list.objects(*index), i);
    EXPECT_EQ(*index, static_cast<std::size_t>(i));
  }
}

}  // namespace
}  // namespace nimtor
