// Names with a value each, found and listed without regard to ASCII letter case. Adding
// a name that is already present changes nothing: the first addition keeps its value and
// its written form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nimtor {

// Orders names by their bytes with ASCII letters folded to lower case.
int compareNames(std::string_view a, std::string_view b);

class NameTable {
 public:
  struct Entry {
    std::string name;
    std::int64_t value = 0;
  };

  // False when the name was already present.
  bool add(std::string_view name, std::int64_t value);
  std::optional<std::int64_t> valueOf(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  // The entries in ascending order of name.
  const std::vector<const Entry*>& sorted() const;

 private:
  const std::string& folded(std::string_view name) const;

  std::vector<Entry> entries_;                          // in order of addition
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> entry
  mutable std::string key_;                             // scratch for folding a name
  // Sorted when first read after an addition; sorting on every addition would make a
  // source with many labels quadratic.
  mutable std::vector<const Entry*> sorted_;
};

}  // namespace nimtor
