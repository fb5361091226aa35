// Did-you-mean: the known name closest to a misspelt one.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace nimtor {

// Edits (a byte added, dropped or changed) from `a` to `b`, with letters compared without
// regard to case; counting stops past `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

// Keeps the candidate closest to a word: at most two edits away, and at most a third of
// the word's length, so that short words are not matched to anything.
class ClosestSpelling {
 public:
  explicit ClosestSpelling(std::string_view word) : word_(word) {}
  void consider(std::string_view candidate);
  std::optional<std::string_view> best() const { return best_; }

 private:
  std::string_view word_;
  std::optional<std::string_view> best_;
  std::size_t distance_ = 0;
};

}  // namespace nimtor
