// A list of names with a value each, kept in ascending order of name without regard to
// letter case. Adding a name that is already present changes nothing: the first
// addition keeps its value and its written form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimtor {

// Orders names by their bytes with ASCII letters folded to lower case.
int compareNames(std::string_view a, std::string_view b);

class SortedNameList {
 public:
  void addObject(std::string_view name, std::int64_t value);
  // Binary search; the index is valid for strings() and objects().
  std::optional<std::size_t> find(std::string_view name) const;
  std::size_t count() const;
  const std::string& strings(std::size_t index) const;
  std::int64_t objects(std::size_t index) const;

 private:
  struct Entry {
    std::string name;
    std::int64_t value;
  };
  // Additions are appended and sorted on the next read: a source adds thousands of
  // labels in one pass before it reads any, and inserting each in place would be
  // quadratic.
  void settle() const;

  mutable std::vector<Entry> entries_;
  mutable std::size_t sorted_ = 0;  // entries_[0, sorted_) are sorted and unique
};

}  // namespace nimtor
