#include "runtime/name_table.hpp"

#include <algorithm>

namespace nimtor {

namespace {

char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int compareNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(fold(a[i]));
    const auto y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

const std::string& NameTable::folded(std::string_view name) const {
  key_.assign(name);
  for (char& c : key_) c = fold(c);
  return key_;
}

bool NameTable::add(std::string_view name, std::int64_t value) {
  if (!index_.try_emplace(folded(name), entries_.size()).second) return false;
  entries_.push_back(Entry{std::string(name), value});
  sorted_.clear();
  return true;
}

std::optional<std::int64_t> NameTable::valueOf(std::string_view name) const {
  const auto found = index_.find(folded(name));
  if (found == index_.end()) return std::nullopt;
  return entries_[found->second].value;
}

const std::vector<const NameTable::Entry*>& NameTable::sorted() const {
  if (sorted_.size() != entries_.size()) {
    sorted_.clear();
    for (const Entry& e : entries_) sorted_.push_back(&e);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Entry* a, const Entry* b) { return compareNames(a->name, b->name) < 0; });
  }
  return sorted_;
}

}  // namespace nimtor
