// Names with a value each, found and listed without regard to ASCII letter case. A table
// is filled, then read: the first read sorts the names once, and lookups search them.
// Of a name added more than once the first addition counts, with its value and its
// written form; the lines of the others are kept. The table keeps views of the names,
// not copies: the text they come from (the source) must outlive it.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/large_pages.hpp"

namespace nimtor {

// Orders names by their bytes with ASCII letters folded to lower case.
int compareNames(std::string_view a, std::string_view b);

class NameTable {
 public:
  struct Entry {
    std::string_view name;
    std::int64_t value = 0;
  };

  // `line` is where the name is defined, which tells a repeated addition afterwards.
  void add(std::string_view name, std::int64_t value, std::int64_t line = 0);
  std::optional<std::int64_t> valueOf(std::string_view name) const;
  // Each name counted once.
  std::size_t size() const { return sorted().size(); }
  // The entries in ascending order of name.
  std::span<const Entry> sorted() const;
  // Whether the addition at `line` named a name that was added before.
  bool repeatedAt(std::int64_t line) const;

 private:
  template <class T>
  using Table = std::vector<T, LargePageAllocator<T>>;
  struct Addition {
    Entry entry;
    std::int64_t line = 0;
  };
  // A name's first sixteen folded bytes as two numbers in the same order: they decide
  // nearly every comparison without folding the names again, and sit side by side for
  // the search. Only names that agree there are compared byte by byte.
  struct Key {
    std::uint64_t head = 0;
    std::uint64_t next = 0;
    auto operator<=>(const Key&) const = default;
  };
  // A name's key, and where its entry is: before the sort, the entries of earlier reads
  // and then the additions, in order; after it, the entry beside it.
  struct Slot {
    Key key;
    std::size_t order = 0;
  };
  static Key keyOf(std::string_view name);
  void settle() const;

  // Additions since the last read; sorting them into the entries on each addition would
  // make a source with many labels quadratic.
  mutable Table<Addition> added_;
  mutable Table<Entry> sorted_;
  mutable Table<Slot> slots_;  // of sorted_, in the same order
  // Every kBlock-th key of the slots: a search halves this small table first and then one
  // block, where halving all the slots would miss the cache at nearly every step.
  mutable Table<Key> samples_;
  mutable std::vector<std::int64_t> repeats_;  // lines, ascending
};

}  // namespace nimtor
