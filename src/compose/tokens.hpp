// What a composed engine program is made of before it is written out: holds, ramps,
// jumps, mapping changes and loops, each with what it costs in words. Loops run their
// body `count` times: up to 64 with `branch n`, up to 256 with `ld ra` and `branch ra`
// (the count loaded just before the branch, which reads it only on its first run, so
// nested loops can share ra), beyond that as nested loops.
#pragma once

#include <cstdint>
#include <vector>

#include "compose/light.hpp"

namespace nimtor::compose {

enum class Op : std::uint8_t {
  Set,       // set_pwm `amount`
  Wait,      // hold for `ticks`
  Ramp,      // `amount` steps (signed) of `ticks` each
  Map,       // drive `outputs` (chosen when written: mux_sel or a map row)
  Select,    // mux_sel: one output, the table's row stays
  MapAddr,   // mux_map_addr: the row of `outputs`
  Move,      // `amount` rows along the table (+-1, +-2)
  MapStart,  // mux_map_start: the table's first row
  LdEnd,     // mux_ld_end: the table's last row, so that walking on wraps to the first
  Loop,      // `body`, `count` times (0: for ever)
  End,
};

struct Token {
  Op op = Op::Wait;
  Tick ticks = 0;
  int amount = 0;
  Outputs outputs = 0;
  std::int64_t count = 0;
  std::vector<Token> body;
  // For the comments only (not compared): the first tick it runs at and its level then.
  Tick at = 0;
  int level = 0;
};

bool same(const Token& a, const Token& b);
bool same(const std::vector<Token>& a, const std::vector<Token>& b);
std::uint64_t hashOf(const Token& token);

// A step time a statement can hold: 1 to 31 ticks, or 32 to 992 in steps of 32.
bool validStep(Tick ticks);
// Every valid step time, shortest first.
const std::vector<Tick>& validSteps();

// How a loop of `count` runs is made: the counts of nested loops, innermost first, each up
// to 256 and their product `count`; empty when no such nesting of three at most exists.
std::vector<std::int64_t> loopLevels(std::int64_t count);
// Words the branches of such loops take; a large number when there is none.
std::int64_t loopWords(std::int64_t count);

// A hold of any length as plain waits, and loops of one wait: (step, repeats) pieces.
struct HoldPiece {
  Tick step = 0;
  std::int64_t repeats = 1;
};
std::vector<HoldPiece> holdPlan(Tick ticks);
std::int64_t holdWords(Tick ticks);

std::int64_t words(const Token& token);
std::int64_t words(const std::vector<Token>& tokens);

inline constexpr std::int64_t kTooMany = 1'000'000;

}  // namespace nimtor::compose
