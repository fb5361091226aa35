// The name table: views sorted by folded name, searched by halving.
#include "runtime/name_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace nimtor {

namespace {

// ASCII capitals to lower case, one table lookup a byte: sorting many labels folds
// every byte it compares.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned c = 0; c < 256; ++c)
    table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return table;
}();

unsigned char fold(char c) {
  return kFolded[static_cast<unsigned char>(c)];
}

// Slots a search halves in one block: 64 of 24 bytes lie within a page or two.
constexpr std::size_t kBlock = 64;

}  // namespace

int compareNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(a[i]);
    const unsigned char y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

NameTable::Key NameTable::keyOf(std::string_view name) {
  const auto word = [name](std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + 8; ++i)
      value = value << 8 | (i < name.size() ? fold(name[i]) : 0u);
    return value;
  };
  return Key{word(0), word(8)};
}

void NameTable::add(std::string_view name, std::int64_t value, std::int64_t line) {
  added_.push_back(Addition{Entry{name, value}, line});
}

std::optional<std::int64_t> NameTable::valueOf(std::string_view name) const {
  settle();
  const Key key = keyOf(name);
  // Only the blocks whose first keys bracket the key can hold the name; names that
  // agree in their key can span blocks.
  const auto blockOf = [this](Table<Key>::const_iterator sample) {
    return static_cast<std::size_t>(sample - samples_.begin());
  };
  const auto firstAtLeast = std::lower_bound(samples_.begin(), samples_.end(), key);
  const auto firstAbove = std::upper_bound(firstAtLeast, samples_.end(), key);
  std::size_t low = blockOf(firstAtLeast) == 0 ? 0 : (blockOf(firstAtLeast) - 1) * kBlock;
  std::size_t high = std::min(slots_.size(), blockOf(firstAbove) * kBlock);
  const auto before = [&](std::size_t at) {
    return slots_[at].key < key ||
           (slots_[at].key == key && compareNames(sorted_[at].name, name) < 0);
  };
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (before(middle))
      low = middle + 1;
    else
      high = middle;
  }
  if (low == slots_.size() || slots_[low].key != key || compareNames(sorted_[low].name, name) != 0)
    return std::nullopt;
  return sorted_[low].value;
}

std::span<const NameTable::Entry> NameTable::sorted() const {
  settle();
  return sorted_;
}

bool NameTable::repeatedAt(std::int64_t line) const {
  settle();
  return std::binary_search(repeats_.begin(), repeats_.end(), line);
}

void NameTable::settle() const {
  if (added_.empty()) return;
  // Equal names stay in the order they were added, the entries of earlier reads first,
  // so the first addition is the one kept.
  const std::size_t kept = sorted_.size();
  const auto entryAt = [&](std::size_t order) -> const Entry& {
    return order < kept ? sorted_[order] : added_[order - kept].entry;
  };
  slots_.reserve(kept + added_.size());
  for (std::size_t order = kept; order < kept + added_.size(); ++order)
    slots_.push_back({keyOf(entryAt(order).name), order});
  const auto compare = [&](const Slot& a, const Slot& b) {
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
    return compareNames(entryAt(a.order).name, entryAt(b.order).name);
  };
  std::sort(slots_.begin(), slots_.end(), [&](const Slot& a, const Slot& b) {
    const int order = compare(a, b);
    return order != 0 ? order < 0 : a.order < b.order;
  });
  Table<Entry> entries;
  entries.reserve(slots_.size());
  std::size_t unique = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i > 0 && compare(slots_[unique - 1], slots_[i]) == 0) {
      repeats_.push_back(added_[slots_[i].order - kept].line);
    } else {
      entries.push_back(entryAt(slots_[i].order));
      slots_[unique++] = slots_[i];
    }
  }
  slots_.resize(unique);
  for (std::size_t i = 0; i < unique; ++i) slots_[i].order = i;
  sorted_ = std::move(entries);
  Table<Addition>().swap(added_);
  std::sort(repeats_.begin(), repeats_.end());
  samples_.clear();
  for (std::size_t i = 0; i < slots_.size(); i += kBlock) samples_.push_back(slots_[i].key);
}

}  // namespace nimtor
