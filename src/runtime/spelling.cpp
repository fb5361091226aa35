// Edit distances over one row of the usual table: the names compared are short.
#include "runtime/spelling.hpp"

#include <algorithm>
#include <vector>

namespace nimtor {

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // The gap in length is the least number of edits possible, so a hopeless pair leaves before the
  // row is allocated.
  if (gap > limit) return limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The row is overwritten in place, so diagonal saves the previous row's value at j - 1, which
    // a change needs.
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t smallest = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
      smallest = std::min(smallest, row[j]);
    }
    // Later rows build on this one without subtracting, so no distance can fall back to the limit.
    if (smallest > limit) return limit + 1;
  }
  return row[b.size()];
}

void ClosestSpelling::consider(std::string_view candidate) {
  // Words of 1 or 2 bytes allow 0 edits, 3 to 5 allow 1, and longer ones 2.
  const std::size_t limit = std::min<std::size_t>(2, word_.size() / 3);
  const std::size_t distance = editDistance(word_, candidate, limit);
  // On a tie the earlier candidate stays, so the order of calls matters.
  if (distance > limit || (best_ && distance >= distance_)) return;
  best_ = candidate;
  distance_ = distance;
}

}  // namespace nimtor
