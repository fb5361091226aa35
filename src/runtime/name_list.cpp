// Sorted name list: entries are kept in order of addition behind a hash index, and
// sorted only when they are read in order (the listing trailer and the output files).
#include "runtime/name_list.hpp"

#include <algorithm>

namespace nimtor {

namespace {

unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

std::uint64_t hashName(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a over the folded bytes
  for (char c : name) hash = (hash ^ fold(c)) * 0x100000001B3u;
  return hash;
}

constexpr std::uint32_t kEmptySlot = 0xFFFF'FFFFu;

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

std::optional<std::size_t> SortedNameList::entryOf(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hashName(name) & mask; slots_[slot] != kEmptySlot;
       slot = (slot + 1) & mask) {
    if (compareNames(entries_[slots_[slot]].name, name) == 0) return slots_[slot];
  }
  return std::nullopt;
}

void SortedNameList::grow() {
  const std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
  slots_.assign(size, kEmptySlot);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = hashName(entries_[i].name) & (size - 1);
    while (slots_[slot] != kEmptySlot) slot = (slot + 1) & (size - 1);
    slots_[slot] = static_cast<std::uint32_t>(i);
  }
}

void SortedNameList::addObject(std::string_view name, std::int64_t value) {
  if (entryOf(name)) return;
  entries_.push_back(Entry{std::string(name), value});
  order_.clear();
  // Keep the table at most half full so that probes stay short.
  if (2 * entries_.size() > slots_.size()) {
    grow();
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hashName(name) & mask;
  while (slots_[slot] != kEmptySlot) slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(entries_.size() - 1);
}

std::optional<std::int64_t> SortedNameList::valueOf(std::string_view name) const {
  const std::optional<std::size_t> entry = entryOf(name);
  if (!entry) return std::nullopt;
  return entries_[*entry].value;
}

void SortedNameList::sortEntries() const {
  // Sorting compares mostly by the first eight folded bytes packed into an integer; only
  // names that agree there are compared in full. Shorter names pad with zero bytes, so
  // the integer order never contradicts compareNames.
  struct Keyed {
    std::uint64_t prefix;
    std::uint32_t entry;
  };
  std::vector<Keyed> keyed(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string& name = entries_[i].name;
    std::uint64_t prefix = 0;
    for (std::size_t b = 0; b < 8; ++b)
      prefix = prefix << 8 | (b < name.size() ? fold(name[b]) : 0u);
    keyed[i] = Keyed{prefix, static_cast<std::uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return compareNames(entries_[a.entry].name, entries_[b.entry].name) < 0;
  });
  order_.resize(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order_[i] = keyed[i].entry;
}

const SortedNameList::Entry& SortedNameList::sortedEntry(std::size_t index) const {
  if (order_.size() != entries_.size()) sortEntries();
  return entries_[order_[index]];
}

std::optional<std::size_t> SortedNameList::find(std::string_view name) const {
  if (!entryOf(name)) return std::nullopt;
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {  // binary search of the sorted order
    const std::size_t mid = low + (high - low) / 2;
    const int order = compareNames(sortedEntry(mid).name, name);
    if (order == 0) return mid;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return std::nullopt;
}

const std::string& SortedNameList::strings(std::size_t index) const {
  return sortedEntry(index).name;
}

std::int64_t SortedNameList::objects(std::size_t index) const {
  return sortedEntry(index).value;
}

}  // namespace nimtor
