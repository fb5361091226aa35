// Turning one code word back into the statement that assembles to it, from the same
// forms the encoders pack from. Label operands name the address they need ("L" and the
// address in hex); the printer defines those labels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "isa/isa.hpp"

namespace nimtor {

// Where a word stands, which decides the labels its operands need.
struct Site {
  std::int64_t address = 0;      // of the word itself: the origin of a forward skip
  std::int64_t segmentBase = 0;  // of the segment in force: the origin of a branch target
  std::int64_t labelLimit = 96;  // the highest address a label may take
};

struct Reading {
  const Form* form = nullptr;
  std::string text;                    // the statement, e.g. "branch 5, L03"
  std::optional<std::int64_t> target;  // the address its label operand needs
  bool labelFits = true;               // false: the target lies where no label can stand
};

struct Decoded {
  Reading chosen;                   // the preferred reading; a dw when no statement fits
  std::vector<std::string> others;  // other statements that give the same word
  std::string note;                 // for a dw: what the word would otherwise be
};

Decoded decodeWord(std::uint16_t word, const Site& site);

// The reading of `word` as `form`, or none when no statement of that form gives it.
std::optional<Reading> readAs(const Form& form, std::uint16_t word, const Site& site);

// The form an engine runs `word` as: the reading decodeWord prefers, except that a label
// operand may point anywhere, even outside the memory. &kDw when no statement gives it.
const Form& statementForm(std::uint16_t word);

std::string labelName(std::int64_t address);

}  // namespace nimtor
