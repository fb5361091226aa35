// The language reference states what every example statement assembles to; this test
// assembles each one inside the document's own example program and compares, so the
// document cannot drift from the assembler. It also checks the bit tables against the
// examples' words, and that every statement of the language has an example.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/assembly.hpp"

namespace nimtor {
namespace {

using test::crlfLines;
using test::listingRow;
using test::messageFor;

constexpr std::string_view kDocument = NIMTOR_SOURCE_DIR "/docs/language.md";
constexpr std::string_view kPlaceholder = "EXAMPLE";

std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  const std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

// The cells of a markdown table row, trimmed, without the outer pipes.
std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> result;
  std::string current;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      result.push_back(trim(current));
      current.clear();
    } else {
      current += row[i];
    }
  }
  return result;
}

std::string unquote(std::string_view cell, char mark) {
  const std::size_t open = cell.find(mark);
  if (open == std::string_view::npos) return "";
  const std::size_t close = cell.find(mark, open + 1);
  if (close == std::string_view::npos) return "";
  return std::string(cell.substr(open + 1, close - open - 1));
}

std::optional<std::uint16_t> hexWord(std::string_view text) {
  if (text.size() != 6 || text.substr(0, 2) != "0x") return std::nullopt;
  unsigned value = 0;
  for (char c : text.substr(2)) {
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return static_cast<std::uint16_t>(value);
}

struct Example {
  int docLine;
  std::string statement;
  std::optional<std::uint16_t> word;  // none: the line stores no word
  std::string message;                // empty: the line is sound
};

// A bit table row: the form, and which bits it fixes to which value.
struct Layout {
  int docLine;
  std::string form;
  std::uint16_t fixed = 0;
  std::uint16_t base = 0;
};

struct Document {
  std::vector<std::string> frame;  // the example program, EXAMPLE included
  std::vector<Example> examples;
  std::vector<Layout> layouts;
};

std::string mnemonicOf(std::string_view statement) {
  std::istringstream words{std::string(statement)};
  std::string first;
  words >> first;
  if (first.find(':') != std::string::npos) words >> first;
  return first.substr(0, first.find_first_of(",;"));
}

Document readDocument() {
  std::ifstream in{std::string(kDocument)};
  EXPECT_TRUE(in.is_open()) << kDocument;
  Document doc;
  std::vector<std::string> block;
  bool inBlock = false;
  enum class Table { None, Examples, Layouts } table = Table::None;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("```", 0) == 0) {
      if (inBlock && std::ranges::any_of(
                         block, [](const std::string& b) { return trim(b) == kPlaceholder; })) {
        doc.frame = block;
      }
      inBlock = !inBlock;
      block.clear();
      continue;
    }
    if (inBlock) {
      block.push_back(line);
      continue;
    }
    if (line.empty() || line.front() != '|') {
      table = Table::None;
      continue;
    }
    const std::vector<std::string> row = cells(line);
    if (row.size() >= 3 && row[0] == "Statement" && row[1] == "Word" && row[2] == "Message") {
      table = Table::Examples;
    } else if (row.size() == 17 && row[0] == "Form" && row[1] == "15" && row[16] == "0") {
      table = Table::Layouts;
    } else if (line.rfind("|---", 0) == 0) {
      continue;
    } else if (table == Table::Examples) {
      const std::string statement = unquote(row[0], '`');
      EXPECT_FALSE(statement.empty()) << "language.md:" << number << ": no statement";
      const std::string wordText = unquote(row[1], '`');
      const std::optional<std::uint16_t> word = hexWord(wordText);
      EXPECT_TRUE(word || wordText.empty()) << "language.md:" << number << ": word " << wordText;
      doc.examples.push_back({number, statement, word, unquote(row[2], '"')});
    } else if (table == Table::Layouts) {
      Layout layout{number, unquote(row[0], '`')};
      for (int bit = 15; bit >= 0; --bit) {
        const std::string& cell = row[static_cast<std::size_t>(16 - bit)];
        if (cell != "0" && cell != "1") continue;
        layout.fixed = static_cast<std::uint16_t>(layout.fixed | 1u << bit);
        if (cell == "1") layout.base = static_cast<std::uint16_t>(layout.base | 1u << bit);
      }
      doc.layouts.push_back(layout);
    }
  }
  return doc;
}

struct Placed {
  Assembly assembly;
  int line = 0;  // the example's line number in the program
  std::int64_t address = -1;
};

// The document's example program with `statement` in place of EXAMPLE.
Placed assembleInFrame(const std::vector<std::string>& frame, std::string_view statement) {
  std::string source;
  Placed placed;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (trim(frame[i]) == kPlaceholder) {
      placed.line = static_cast<int>(i) + 1;
      source += statement;
    } else {
      source += frame[i];
    }
    source += '\n';
  }
  placed.assembly = assembleText(source);
  // The example stands where the label on the line before it points.
  for (const std::string& row : crlfLines(placed.assembly.list)) {
    if (row.rfind("here = ", 0) == 0) placed.address = std::stoll(row.substr(7), nullptr, 16);
  }
  return placed;
}

// The code field of a listing row's cell ("05 900A    ..." gives "900A"), or "" when the
// row has no instruction cell.
std::string codeField(std::string_view row, std::int64_t address) {
  std::ostringstream prefix;
  prefix << std::uppercase << std::hex << address;
  std::string head = prefix.str();
  if (head.size() < 2) head.insert(0, 2 - head.size(), '0');
  const std::string_view cell = row.size() > 4 ? row.substr(4) : std::string_view{};
  if (cell.substr(0, head.size() + 1) != head + " ") return "";
  const std::string_view rest = cell.substr(head.size() + 1);
  const std::size_t end = rest.find(' ');
  return std::string(rest.substr(0, end));
}

class LanguageDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { doc_ = new Document(readDocument()); }
  static void TearDownTestSuite() {
    delete doc_;
    doc_ = nullptr;
  }
  static const Document& doc() { return *doc_; }

 private:
  static inline Document* doc_ = nullptr;
};

TEST_F(LanguageDocument, HasTheExampleProgramAndExamples) {
  ASSERT_FALSE(doc().frame.empty()) << "no code block with an EXAMPLE line";
  EXPECT_GE(doc().examples.size(), 100u);
  EXPECT_GE(doc().layouts.size(), 29u);
  const Placed sound = assembleInFrame(doc().frame, "int");
  EXPECT_EQ(sound.assembly.errorCount, 0) << sound.assembly.console;
  EXPECT_EQ(sound.address, 5) << "the text promises the examples stand at address 05";
  EXPECT_EQ(sound.line, 9) << "the text promises the examples stand on line 9";
}

TEST_F(LanguageDocument, EveryExampleAssemblesToTheStatedWordAndMessage) {
  ASSERT_FALSE(doc().examples.empty());
  for (const Example& e : doc().examples) {
    SCOPED_TRACE("language.md:" + std::to_string(e.docLine) + ": " + e.statement);
    const Placed placed = assembleInFrame(doc().frame, e.statement);
    if (placed.address < 0) {
      ADD_FAILURE() << "the example program lost its label here";
      continue;
    }
    const Assembly& a = placed.assembly;
    EXPECT_EQ(messageFor(a, placed.line), e.message);
    EXPECT_EQ(a.errorCount, e.message.empty() ? 0 : 1) << a.console;
    const std::string row = listingRow(a, placed.line);
    const std::string code = codeField(row, placed.address);
    const auto address = static_cast<std::size_t>(placed.address);
    if (!e.word) {
      EXPECT_EQ(code, "") << "the listing shows a word: " << row;
      continue;
    }
    EXPECT_EQ(a.program.words[address], *e.word)
        << std::hex << "image word " << a.program.words[address];
    // The listing shows the word too, unless it marks a missing or unusable dw value;
    // a negative set_pwm value shows in eight digits, of which the image keeps the low 16 bits.
    if (code.empty()) {
      ADD_FAILURE() << "no word in the listing row: " << row;
    } else if (code != "????" && code != "XXXX") {
      EXPECT_EQ(std::stoul(code, nullptr, 16) & 0xFFFF, *e.word) << row;
    }
  }
}

TEST_F(LanguageDocument, EveryStatementHasAnExample) {
  for (std::string_view name : test::kStatementNames) {
    SCOPED_TRACE(std::string(name));
    const auto sound = std::ranges::count_if(doc().examples, [name](const Example& e) {
      return mnemonicOf(e.statement) == name && e.message.empty();
    });
    EXPECT_GE(sound, 1) << "no sound example";
    if (name == ".segment" || name == "ds") continue;  // they take no word
    const auto layouts = std::ranges::count_if(
        doc().layouts, [name](const Layout& l) { return mnemonicOf(l.form) == name; });
    EXPECT_GE(layouts, 1) << "no bit table";
  }
}

// Every sound example's word fits a bit table row of its statement, and every row has
// such an example, so a wrong fixed bit in a table shows.
TEST_F(LanguageDocument, BitTablesAgreeWithTheExamples) {
  std::vector<int> matched(doc().layouts.size(), 0);
  for (const Example& e : doc().examples) {
    if (!e.word || !e.message.empty()) continue;
    const std::string name = mnemonicOf(e.statement);
    bool hasTable = false;
    bool fits = false;
    for (std::size_t i = 0; i < doc().layouts.size(); ++i) {
      const Layout& l = doc().layouts[i];
      if (mnemonicOf(l.form) != name) continue;
      hasTable = true;
      if ((*e.word & l.fixed) == l.base) {
        fits = true;
        ++matched[i];
      }
    }
    if (hasTable) {
      EXPECT_TRUE(fits) << "language.md:" << e.docLine << ": " << e.statement << " gives 0x"
                        << std::hex << *e.word << ", which fits no bit table row of " << name;
    }
  }
  for (std::size_t i = 0; i < doc().layouts.size(); ++i) {
    EXPECT_GT(matched[i], 0) << "language.md:" << doc().layouts[i].docLine << ": no example fits "
                             << doc().layouts[i].form;
  }
}

}  // namespace
}  // namespace nimtor
