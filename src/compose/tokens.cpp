// Token equality, hashing for the loop finder, and word counts: holds and loop counts
// take the cheapest of the forms a statement can hold.
#include "compose/tokens.hpp"

#include <algorithm>
#include <cstdlib>

namespace nimtor::compose {

// Only what an operation does is compared. The time at and, for most operations, the resulting
// level are left out, so the same steps drawn later still count as a copy and can fold into a
// loop.
bool same(const Token& a, const Token& b) {
  if (a.op != b.op) return false;
  switch (a.op) {
    case Op::Set:
      return a.amount == b.amount;
    case Op::Wait:
      return a.ticks == b.ticks;
    case Op::Ramp:
      return a.ticks == b.ticks && a.amount == b.amount;
    case Op::Map:
    case Op::Select:
    case Op::MapAddr:
    case Op::MapStart:
    case Op::LdEnd:
      return a.outputs == b.outputs;
    case Op::Move:
      return a.amount == b.amount;  // the same move, whichever rows it joins
    case Op::Loop:
      return a.count == b.count && same(a.body, b.body);
    case Op::End:
      return true;
  }
  return false;
}

bool same(const std::vector<Token>& a, const std::vector<Token>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

// A matching hash is only a hint, which the loop finder confirms with same(). The time is not
// mixed in, as it differs between copies of one body.
std::uint64_t hashOf(const Token& token) {
  std::uint64_t h = static_cast<std::uint64_t>(token.op) * 0x9E3779B97F4A7C15u;
  // The order of the values matters to the result, so a loop body with its tokens swapped normally
  // hashes differently; unsigned overflow simply wraps.
  const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 0x100000001B3u + (h >> 29); };
  switch (token.op) {
    case Op::Move:
    case Op::Set:
      mix(static_cast<std::uint64_t>(token.amount));
      break;
    case Op::Wait:
    case Op::Ramp:
      mix(static_cast<std::uint64_t>(token.ticks));
      mix(static_cast<std::uint64_t>(token.amount));
      break;
    case Op::Loop:
      mix(static_cast<std::uint64_t>(token.count));
      for (const Token& t : token.body) mix(hashOf(t));
      break;
    case Op::End:
      break;
    default:
      mix(token.outputs);
      break;
  }
  return h;
}

bool validStep(Tick ticks) {
  // These are the steps stepOf can write without loss: single ticks up to 31, then multiples of 32
  // up to 31 times 32. So 64 is valid and 40 is not.
  return (ticks >= 1 && ticks <= 31) || (ticks >= 32 && ticks <= 992 && ticks % 32 == 0);
}

const std::vector<Tick>& validSteps() {
  // Built once, in rising order; the hold searches rely on that order when they walk it backwards
  // from the longest step.
  static const std::vector<Tick> steps = [] {
    std::vector<Tick> all;
    for (Tick t = 1; t <= 992; ++t)
      if (validStep(t)) all.push_back(t);
    return all;
  }();
  return steps;
}

namespace {

constexpr std::int64_t kTwoLevels = 256 * 256;  // the most rounds of two nested loops

std::int64_t levelWords(std::int64_t count) {
  // Must agree with Writer::branches, which writes a load and a branch for a level above 64.
  return count <= 64 ? 1 : 2;
}

}  // namespace

// The levels multiply to exactly count, each at most 256, and the split with the fewest words
// wins, the first found on a tie. 300 gives {5, 60} at 2 words, as {2, 150} needs 3. A count with
// no such split, such as the prime 257, gives an empty list.
std::vector<std::int64_t> loopLevels(std::int64_t count) {
  if (count <= 256) return {count};
  std::vector<std::int64_t> best;
  std::int64_t bestWords = kTooMany;
  // Stopping at the square root and starting c at a tries each set of factors once, smallest
  // first.
  for (std::int64_t a = 2; a <= 256 && a * a <= count; ++a) {
    if (count % a != 0) continue;
    const std::int64_t b = count / a;
    if (b <= 256) {
      if (levelWords(a) + levelWords(b) < bestWords) {
        bestWords = levelWords(a) + levelWords(b);
        best = {a, b};
      }
      continue;
    }
    for (std::int64_t c = a; c <= 256 && c * c <= b; ++c) {
      if (b % c != 0 || b / c > 256) continue;
      const std::int64_t w = levelWords(a) + levelWords(c) + levelWords(b / c);
      if (w < bestWords) {
        bestWords = w;
        best = {a, c, b / c};
      }
    }
  }
  return best;
}

std::int64_t loopWords(std::int64_t count) {
  if (count <= 1) return 0;
  const std::vector<std::int64_t> levels = loopLevels(count);
  // kTooMany marks a count that cannot be written; compress() then lowers the rounds until one
  // can.
  if (levels.empty()) return kTooMany;
  std::int64_t w = 0;
  for (std::int64_t level : levels) w += levelWords(level);
  return w;
}

namespace {

// A hold of at most 1023 ticks as one or two waits.
std::vector<HoldPiece> shortHold(Tick ticks) {
  if (ticks <= 0) return {};
  if (validStep(ticks)) return {{ticks, 1}};
  // Whole multiples of 32 first, then the rest: 1000 becomes 992 and 8. Below 1024 the first part
  // is at most 992, so two waits are enough.
  std::vector<HoldPiece> pieces{{ticks / 32 * 32, 1}};
  if (ticks % 32 != 0) pieces.push_back({ticks % 32, 1});
  return pieces;
}

std::int64_t piecesWords(const std::vector<HoldPiece>& pieces) {
  std::int64_t w = 0;
  for (const HoldPiece& p : pieces) w += 1 + loopWords(p.repeats);
  return w;
}

}  // namespace

std::vector<HoldPiece> holdPlan(Tick ticks) {
  if (ticks < 1024) return shortHold(ticks);
  std::vector<HoldPiece> best;
  std::int64_t bestWords = kTooMany;
  for (auto step = validSteps().rbegin(); step != validSteps().rend(); ++step) {
    if (ticks / *step > kTwoLevels && !best.empty()) break;  // as in holdWords
    // A loop of one wait, and what is left as one or two more.
    for (std::int64_t fewer = 0; fewer <= 1; ++fewer) {
      // Giving up one round can rescue a count that does not split: 257 waits of 992 have no loop
      // form, but 256 of them and one more wait do.
      const std::int64_t repeats = ticks / *step - fewer;
      const Tick rest = ticks - repeats * *step;
      // One round is no loop, and a rest of 1024 or more would not fit shortHold.
      if (repeats < 2 || rest >= 1024) continue;
      std::vector<HoldPiece> pieces{{*step, repeats}};
      for (const HoldPiece& p : shortHold(rest)) pieces.push_back(p);
      // Steps run from longest to shortest and only a strictly cheaper plan replaces the best, so
      // ties keep the longer step. 2048 ticks end as 512 four times, 2 words, where 992 twice and
      // 64 needs 3.
      if (const std::int64_t w = piecesWords(pieces); w < bestWords) {
        bestWords = w;
        best = pieces;
      }
    }
  }
  return best;
}

// The same search as holdPlan, but without building the pieces. The two must change together, or
// the words counted would differ from the statements written.
std::int64_t holdWords(Tick ticks) {
  const auto shortWords = [](Tick t) -> std::int64_t { return t <= 0 ? 0 : validStep(t) ? 1 : 2; };
  if (ticks < 1024) return shortWords(ticks);
  std::int64_t best = kTooMany;
  for (auto step = validSteps().rbegin(); step != validSteps().rend(); ++step) {
    // Shorter steps only add rounds; past two loop levels they cannot cost less.
    if (ticks / *step > kTwoLevels && best < kTooMany) break;
    for (std::int64_t fewer = 0; fewer <= 1; ++fewer) {
      const std::int64_t repeats = ticks / *step - fewer;
      const Tick rest = ticks - repeats * *step;
      if (repeats >= 2 && rest < 1024) best = std::min(best, 1 + loopWords(repeats) + shortWords(rest));
    }
  }
  return best;
}

std::int64_t words(const Token& token) {
  switch (token.op) {
    case Op::Wait:
      return holdWords(token.ticks);
    case Op::Move:
      return std::abs(token.amount);
    case Op::Loop:
      // loopWords gives 0 for any count up to 1, so the endless loop's single branch is counted
      // here.
      return words(token.body) + (token.count == 0 ? 1 : loopWords(token.count));
    default:
      return 1;
  }
}

std::int64_t words(const std::vector<Token>& tokens) {
  std::int64_t w = 0;
  for (const Token& t : tokens) w += words(t);
  return w;
}

}  // namespace nimtor::compose
