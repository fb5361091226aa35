// A list of names with a value each, read in ascending order of name without regard to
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
  // The value of `name`, found through a hash index: every statement that names a label
  // looks it up, and sources may hold hundreds of thousands of labels.
  std::optional<std::int64_t> valueOf(std::string_view name) const;

  // Sorts now rather than at the first read in order. Safe while other threads call
  // valueOf, which never reads the order.
  void sort() const;

  // Sorted access; indices run over the names in ascending order.
  std::optional<std::size_t> find(std::string_view name) const;
  std::size_t count() const { return entries_.size(); }
  std::string_view strings(std::size_t index) const;
  std::int64_t objects(std::size_t index) const;

  // Access in order of first addition, which is what merging lists in order needs.
  std::string_view addedName(std::size_t index) const { return nameOf(index); }
  std::int64_t addedValue(std::size_t index) const { return entries_[index].value; }

 private:
  // Names are kept one after another in one string: an entry is its name's end there
  // and its value, a third of the memory of a string per entry.
  struct Entry {
    std::size_t end;
    std::int64_t value;
  };
  std::string_view nameOf(std::size_t entry) const {
    const std::size_t begin = entry == 0 ? 0 : entries_[entry - 1].end;
    return std::string_view(names_).substr(begin, entries_[entry].end - begin);
  }
  std::optional<std::size_t> entryOf(std::string_view name) const;
  void grow();
  std::size_t sortedEntry(std::size_t index) const;
  void sortEntries() const;

  std::string names_;
  std::vector<Entry> entries_;        // in order of first addition
  std::vector<std::uint64_t> slots_;  // open-addressing hash of entry numbers
  // Entry numbers in sorted order, built when first read after an addition: sorting on
  // every addition would make a large source quadratic.
  mutable std::vector<std::uint32_t> order_;
};

}  // namespace nimtor
