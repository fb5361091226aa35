// Sorted name list: appended additions are merged on the next read with a stable sort,
// so of two equal names the one added first survives.
#include "runtime/name_list.hpp"

#include <algorithm>

namespace nimtor {

namespace {
unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}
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

void SortedNameList::addObject(std::string_view name, std::int64_t value) {
  entries_.push_back(Entry{std::string(name), value});
}

void SortedNameList::settle() const {
  if (sorted_ == entries_.size()) return;
  const auto less = [](const Entry& a, const Entry& b) {
    return compareNames(a.name, b.name) < 0;
  };
  // Entries already settled come before the new ones, so stability keeps every name's
  // first addition in front of its repeats.
  std::stable_sort(entries_.begin(), entries_.end(), less);
  const auto same = [](const Entry& a, const Entry& b) {
    return compareNames(a.name, b.name) == 0;
  };
  entries_.erase(std::unique(entries_.begin(), entries_.end(), same), entries_.end());
  sorted_ = entries_.size();
}

std::optional<std::size_t> SortedNameList::find(std::string_view name) const {
  settle();
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const int order = compareNames(entries_[mid].name, name);
    if (order == 0) return mid;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return std::nullopt;
}

std::size_t SortedNameList::count() const {
  settle();
  return entries_.size();
}

const std::string& SortedNameList::strings(std::size_t index) const {
  settle();
  return entries_[index].name;
}

std::int64_t SortedNameList::objects(std::size_t index) const {
  settle();
  return entries_[index].value;
}

}  // namespace nimtor
