// The editors' highlighting names exactly the statements the assembler knows: a new or
// renamed statement that the grammars miss shows as plain text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "asm/mnemonics.hpp"

namespace nimtor {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> assemblerStatements() {
  std::set<std::string> names;
  for (const Mnemonic& m : kMnemonics) names.emplace(m.text);
  return names;
}

// The names in the first group "(a|b|...)" of the "match" of the grammar's "statements"
// rule, with the JSON and regular-expression escapes of the dot undone.
TEST(EditorGrammars, VsCodeNamesEveryStatement) {
  const std::string grammar =
      fileText(NIMTOR_SOURCE_DIR "/editors/vscode/syntaxes/nimtor.tmLanguage.json");
  const std::size_t rule = grammar.find("\"statements\": {");
  ASSERT_NE(rule, std::string::npos);
  const std::size_t match = grammar.find("\"match\": \"", rule);
  ASSERT_NE(match, std::string::npos);
  const std::size_t open = grammar.find("(\\\\.segment", match);
  ASSERT_NE(open, std::string::npos);
  const std::size_t close = grammar.find(')', open);
  std::string group = grammar.substr(open + 1, close - open - 1);
  std::set<std::string> names;
  for (std::size_t at = 0; at <= group.size();) {
    const std::size_t bar = std::min(group.find('|', at), group.size());
    std::string name = group.substr(at, bar - at);
    if (name.rfind("\\\\.", 0) == 0) name = name.substr(2);
    names.insert(name);
    at = bar + 1;
  }
  EXPECT_EQ(names, assemblerStatements());
}

// The names in the groups \%(a\|b\|...\) of Vim patterns, written over several continued
// lines ("'\n      \\ . '" joins two pieces of one pattern).
std::set<std::string> vimGroupNames(std::string rules) {
  for (std::size_t cut; (cut = rules.find("'\n")) != std::string::npos;)
    rules.erase(cut, rules.find("'", cut + 1) - cut + 1);
  std::set<std::string> names;
  for (std::size_t open; (open = rules.find("\\%(")) != std::string::npos;) {
    const std::size_t close = rules.find("\\)", open);
    if (close == std::string::npos) {
      ADD_FAILURE() << "a group without its end: " << rules.substr(open);
      break;
    }
    const std::string group = rules.substr(open + 3, close - open - 3);
    for (std::size_t at = 0; at <= group.size();) {
      const std::size_t bar = std::min(group.find("\\|", at), group.size());
      std::string name = group.substr(at, bar - at);
      if (name.rfind("\\.", 0) == 0) name = name.substr(1);
      // Anchors and character classes are no names.
      if (name != "^" && name != "$" && name.find('[') == std::string::npos) names.insert(name);
      at = bar + 2;
    }
    rules.erase(0, close + 2);
  }
  return names;
}

// The Vim syntax file matches the statements in its nimtorStatement and nimtorDirective rules.
TEST(EditorGrammars, VimNamesEveryStatement) {
  const std::string syntax = fileText(NIMTOR_SOURCE_DIR "/editors/vim/syntax/nimtor.vim");
  const std::size_t from = syntax.find("syn match nimtorStatement");
  const std::size_t to = syntax.find('\n', syntax.find("syn match nimtorDirective"));
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(vimGroupNames(syntax.substr(from, to - from)), assemblerStatements());
}

// A .src file is taken for Nimtor when its first statement is one of the language's; Neovim
// detects it with the same script as Vim.
TEST(EditorGrammars, FileDetectionKnowsEveryStatement) {
  const std::string vim = fileText(NIMTOR_SOURCE_DIR "/editors/vim/ftdetect/nimtor.vim");
  const std::size_t from = vim.find("return l:rest =~#");
  const std::size_t to = vim.find("endfor", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(vimGroupNames(vim.substr(from, to - from)), assemblerStatements());
  EXPECT_EQ(fileText(NIMTOR_SOURCE_DIR "/editors/neovim/ftdetect/nimtor.vim"), vim);
}

}  // namespace
}  // namespace nimtor
