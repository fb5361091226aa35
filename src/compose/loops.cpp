// Finding repeats: for each body length L, a stretch where every token equals the one L
// further on holds copies of one body. Tokens are compared by hash first.
#include "compose/loops.hpp"

#include <algorithm>

namespace nimtor::compose {

namespace {

// A body longer than this could not fit the memory even as a loop.
constexpr std::size_t kLongestBody = 192;

struct Repeat {
  std::size_t start = 0;
  std::size_t length = 0;  // of the body, in tokens
  std::int64_t rounds = 0;
  std::size_t covered = 0;  // tokens replaced
  std::int64_t saving = 0;
};

bool isHold(const Token& t) {
  return t.op == Op::Wait;
}

std::vector<Repeat> repeats(const std::vector<Token>& tokens, bool held) {
  const std::size_t n = tokens.size();
  std::vector<std::uint64_t> hash(n);
  std::vector<std::int64_t> cost(n + 1, 0);  // words before each token
  for (std::size_t i = 0; i < n; ++i) {
    hash[i] = hashOf(tokens[i]);
    cost[i + 1] = cost[i] + words(tokens[i]);
  }
  const auto equal = [&](std::size_t a, std::size_t b) {
    return hash[a] == hash[b] && same(tokens[a], tokens[b]);
  };
  std::vector<Repeat> found;
  for (std::size_t length = 1; length <= std::min(n / 2, kLongestBody); ++length) {
    std::size_t i = 0;
    while (i + length < n) {
      if (!equal(i, i + length)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j + length < n && equal(j, j + length)) ++j;
      // tokens[i, j + length) repeat with period `length`
      std::int64_t rounds = static_cast<std::int64_t>((j + length - i) / length);
      std::size_t covered = static_cast<std::size_t>(rounds) * length;
      const std::size_t partial = j + length - i - covered;
      if (held && j + length == n && partial > 0 &&
          std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(i + partial),
                      tokens.begin() + static_cast<std::ptrdiff_t>(i + length), isHold)) {
        ++rounds;  // the last round only adds holds the end keeps anyway
        covered += partial;
      }
      if (loopWords(rounds) >= kTooMany) {
        while (loopWords(rounds) >= kTooMany) --rounds;
        covered = static_cast<std::size_t>(rounds) * length;
      }
      if (rounds >= 2) {
        const std::int64_t body = cost[i + length] - cost[i];
        const std::int64_t saving = cost[i + covered] - cost[i] - body - loopWords(rounds);
        if (saving > 0) found.push_back({i, length, rounds, covered, saving});
      }
      i = j + 1;
    }
  }
  return found;
}

}  // namespace

std::vector<Token> compress(std::vector<Token> tokens, bool held) {
  if (held)
    while (!tokens.empty() && isHold(tokens.back())) tokens.pop_back();
  for (;;) {
    std::vector<Repeat> found = repeats(tokens, held);
    if (found.empty()) return tokens;
    std::stable_sort(found.begin(), found.end(), [](const Repeat& a, const Repeat& b) {
      if (a.saving != b.saving) return a.saving > b.saving;
      return a.length < b.length;
    });
    std::vector<Repeat> chosen;
    for (const Repeat& r : found) {
      const bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const Repeat& c) {
        return r.start < c.start + c.covered && c.start < r.start + r.covered;
      });
      if (!overlaps) chosen.push_back(r);
    }
    std::sort(chosen.begin(), chosen.end(), [](const Repeat& a, const Repeat& b) { return a.start > b.start; });
    for (const Repeat& r : chosen) {
      const auto first = tokens.begin() + static_cast<std::ptrdiff_t>(r.start);
      Token loop;
      loop.op = Op::Loop;
      loop.count = r.rounds;
      loop.body.assign(first, first + static_cast<std::ptrdiff_t>(r.length));
      loop.at = loop.body.front().at;
      loop.level = loop.body.back().level;
      loop.body = compress(std::move(loop.body), false);
      tokens.erase(first, first + static_cast<std::ptrdiff_t>(r.covered));
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(r.start), std::move(loop));
    }
  }
}

}  // namespace nimtor::compose
