// The "text" blocks of a Markdown document, which the documents' tests run and compare.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nimtor::test {

struct Block {
  std::string info;  // after "text "
  std::string text;  // its lines, each ended by LF
};

// The blocks of `document`, a path from the project's top folder.
inline std::vector<Block> textBlocks(const std::string& document) {
  std::ifstream in(std::filesystem::path(NIMTOR_SOURCE_DIR) / document);
  EXPECT_TRUE(in.is_open()) << document;
  std::vector<Block> blocks;
  Block* open = nullptr;
  bool inBlock = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
      open = nullptr;
      if (inBlock && line.rfind("```text ", 0) == 0)
        open = &blocks.emplace_back(Block{line.substr(8), ""});
    } else if (open != nullptr) {
      open->text += line + "\n";
    }
  }
  return blocks;
}

inline std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> all;
  for (std::string w; in >> w;) all.push_back(w);
  return all;
}

}  // namespace nimtor::test
