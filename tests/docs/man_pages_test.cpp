// The manual pages against the programs: every option a program's --help lists is in
// its page, and each page's SEE ALSO names the other programs.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

struct Program {
  std::string name;
  std::string binary;
};

const Program kPrograms[] = {
    {"nimtor", NIMTOR_BINARY},
    {"nimtor-dis", NIMTOR_DIS_BINARY},
    {"nimtor-sim", NIMTOR_SIM_BINARY},
    {"nimtor-compose", NIMTOR_COMPOSE_BINARY},
    {"nimtor-lsp", NIMTOR_LSP_BINARY},
};

// The page as a reader sees its words: "\-" is a plain dash.
std::string pageText(const std::string& program) {
  std::string text = readBytes(fs::path(NIMTOR_SOURCE_DIR) / "docs" / (program + ".1"));
  EXPECT_FALSE(text.empty()) << program << ".1";
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    plain += text[i];
  }
  return plain;
}

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '=';
}

// Whether `word` stands in `text` as a word of its own, not inside a longer option.
bool hasWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const bool before = at == 0 || !isWordChar(text[at - 1]);
    const bool after = at + word.size() == text.size() || !isWordChar(text[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

// The option words of a help text: the lines "  -x, --long VALUE   what it does".
std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::size_t at = 0;
  while (at < help.size()) {
    std::size_t end = help.find('\n', at);
    if (end == std::string::npos) end = help.size();
    const std::string_view line = std::string_view(help).substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("  -")) continue;
    // Option words come before the two spaces that start the description.
    std::string_view words = line.substr(2, line.find("  ", 2) - 2);
    while (!words.empty()) {
      const std::size_t space = words.find(' ');
      std::string_view word = words.substr(0, space);
      if (word.ends_with(',')) word.remove_suffix(1);
      if (word.size() > 1 && word.front() == '-') options.emplace_back(word);
      words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
  }
  return options;
}

TEST(ManPages, ListEveryOptionOfTheHelp) {
  TempDir dir;
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const ProcessResult help = runIn(dir.path(), p.binary, {"--help"});
    ASSERT_EQ(help.status, 0);
    const std::vector<std::string> options = helpOptions(help.out);
    EXPECT_GE(options.size(), 3u) << help.out;  // --help, --version and at least one more
    const std::string page = pageText(p.name);
    for (const std::string& option : options)
      EXPECT_TRUE(hasWord(page, option)) << option << " is not in " << p.name << ".1";
  }
}

TEST(ManPages, SeeAlsoNamesTheOtherPrograms) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string page = pageText(p.name);
    const std::size_t seeAlso = page.find(".SH SEE ALSO");
    ASSERT_NE(seeAlso, std::string::npos);
    const std::string section = page.substr(seeAlso);
    for (const Program& other : kPrograms) {
      if (other.name == p.name) continue;
      EXPECT_NE(section.find(".BR " + other.name + " (1)"), std::string::npos)
          << p.name << ".1 does not name " << other.name << "(1)";
    }
  }
}

}  // namespace
}  // namespace nimtor::test
