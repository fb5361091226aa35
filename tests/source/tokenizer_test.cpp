/*
 * Drains a Tokenizer or a LineReader into a vector of strings and compares the result with the
 * pieces expected. Tables with hand-written answers fix the rules for delimiters and line ends.
 * Loops then vary token lengths, gaps and indentation, and random lines are checked against a
 * second splitter that shares no code with the Tokenizer.
 */
#include "source/tokenizer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "source/line_reader.hpp"

namespace nimtor {
namespace {

// Stops at the first false result from next(), so an empty line must give one at once.
std::vector<std::string> tokens(std::string_view line) {
  Tokenizer t(line);
  std::vector<std::string> out;
  while (auto token = t.next()) out.emplace_back(*token);
  return out;
}

std::vector<std::string> lines(std::string_view text) {
  LineReader reader(text);
  std::vector<std::string> out;
  while (auto line = reader.next()) out.emplace_back(*line);
  return out;
}

using Strings = std::vector<std::string>;

TEST(Tokenizer, SplitsOnlyAtCommaSpaceAndTab) {
  struct Row {
    std::string_view line;
    Strings tokens;
  };
  // The last row passes its length, 5, since a view built from the literal alone would end at the
  // NUL. Its first token is three bytes long.
  const Row kRows[] = {
      {"", {}},
      {" ,\t, ", {}},
      {"ld ra, 10", {"ld", "ra", "10"}},
      {"ld ra,,10", {"ld", "ra", "10"}},
      {",,rst", {"rst"}},
      {"rst;x", {"rst;x"}},
      {"loop:rst", {"loop:rst"}},
      {"a\rb\fc", {"a\rb\fc"}},
      {std::string_view("a\0b c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(r.line));
    EXPECT_EQ(tokens(r.line), r.tokens);
  }
}

TEST(Tokenizer, LongTokensAndRunsOfDelimiters) {
  // Tokens and indentation longer than eight characters, with the delimiter at every
  // offset of an eight-byte group.
  const std::string word = "mux_map_start_label_name";
  // The indentation runs from 0 to 10 spaces: cut 10 gives ten, cut 11 none, and cut 24, the whole
  // word, two.
  for (std::size_t cut = 1; cut <= word.size(); ++cut) {
    for (const char* gap : {" ", ",", "\t", "        ", "\t\t, ,", "                 "}) {
      const std::string a = word.substr(0, cut);
      const std::string line = std::string(cut % 11, ' ') + a + gap + word + gap;
      SCOPED_TRACE(line);
      EXPECT_EQ(tokens(line), (Strings{a, word}));
    }
  }
  // The literal is split after \xA0 because a hex escape takes every hex digit that follows, and
  // a, b and c are such digits.
  const std::string high =
      "\x80\xFF\xA0"
      "abc\x7F\x01\x2B\x2D";  // bytes near and above the delimiters
  EXPECT_EQ(tokens(high + "," + high), (Strings{high, high}));
}

// Splits the plain way, one byte at a time.
Strings referenceTokens(std::string_view line) {
  Strings out;
  std::string token;
  for (const char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!token.empty()) out.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) out.push_back(token);
  return out;
}

TEST(Tokenizer, AgreesWithAByteByByteSplitOnRandomLines) {
  // Delimiters, the bytes one bit away from them, NUL and bytes above 0x7F, in lines of
  // every length around the eight-byte groups.
  const std::string alphabet = std::string(
      " ,\t!-\x08\x00\xA0\xAC\x89"
      "ab;:",
      14);
  // The fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int n = 0; n < 20'000; ++n) {
    std::string line(random() % 40, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(tokens(line), referenceTokens(line)) << testing::PrintToString(line);
  }
}

TEST(LineReader, LineEndsAsTextModeReadsThem) {
  struct Row {
    std::string_view name;
    std::string_view text;
    Strings lines;
  };
  // Ctrl-Z keeps the unfinished line before it, as with b, but at the very start it gives no line
  // at all rather than an empty one.
  const Row kRows[] = {
      {"empty", "", {}},
      {"lone LF", "\n", {""}},
      {"final LF adds nothing", "a\nb\n", {"a", "b"}},
      {"last line without LF", "a\nb", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"only the CR before LF goes", "a\r\r\nb", {"a\r", "b"}},
      {"lone CR stays", "a\rb\n", {"a\rb"}},
      {"only CRs", "\r\r\r", {"\r\r\r"}},
      {"Ctrl-Z ends the text", "a\nb\x1A\nc\n", {"a", "b"}},
      {"Ctrl-Z first",
       "\x1A"
       "rst\n",
       {}},
      {"empty lines", "\n\n", {"", ""}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(lines(r.text), r.lines);
  }
}

TEST(LineReader, LongLinesAreWhole) {
  const std::string longLine(300, 'x');
  EXPECT_EQ(lines(longLine + "\nrst\n"), (Strings{longLine, "rst"}));
}

}  // namespace
}  // namespace nimtor
