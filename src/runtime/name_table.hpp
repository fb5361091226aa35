// Names with a value each, found and listed without regard to ASCII letter case. Adding
// a name that is already present changes nothing: the first addition keeps its value and
// its written form. The table keeps views of the names, not copies: the text they come
// from (the source) must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nimtor {

// Orders names by their bytes with ASCII letters folded to lower case.
int compareNames(std::string_view a, std::string_view b);

class NameTable {
 public:
  struct Entry {
    std::string_view name;
    std::int64_t value = 0;
  };

  // False when the name was already present.
  bool add(std::string_view name, std::int64_t value);
  std::optional<std::int64_t> valueOf(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  // The entries in ascending order of name.
  const std::vector<Entry>& sorted() const;

 private:
  struct FoldedHash {
    std::size_t operator()(const Entry& e) const;
  };
  struct FoldedEqual {
    bool operator()(const Entry& a, const Entry& b) const {
      return compareNames(a.name, b.name) == 0;
    }
  };
  std::unordered_set<Entry, FoldedHash, FoldedEqual> entries_;
  // Sorted when first read after an addition; sorting on every addition would make a
  // source with many labels quadratic.
  mutable std::vector<Entry> sorted_;
};

}  // namespace nimtor
