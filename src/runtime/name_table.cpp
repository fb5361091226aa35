// The name table: a hash set of views for lookups, sorted by folded name when listed.
#include "runtime/name_table.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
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

std::size_t NameTable::FoldedHash::operator()(const Entry& e) const {
  // Names are nearly always short: fold them on the stack rather than into a new string.
  char buffer[64];
  std::string longName;
  char* folded = buffer;
  if (e.name.size() > sizeof buffer) {
    longName.resize(e.name.size());
    folded = longName.data();
  }
  for (std::size_t i = 0; i < e.name.size(); ++i) folded[i] = static_cast<char>(fold(e.name[i]));
  return std::hash<std::string_view>{}(std::string_view(folded, e.name.size()));
}

bool NameTable::add(std::string_view name, std::int64_t value) {
  if (!entries_.insert(Entry{name, value}).second) return false;
  sorted_.clear();
  return true;
}

std::optional<std::int64_t> NameTable::valueOf(std::string_view name) const {
  const auto found = entries_.find(Entry{name, 0});
  if (found == entries_.end()) return std::nullopt;
  return found->value;
}

const std::vector<NameTable::Entry>& NameTable::sorted() const {
  if (sorted_.size() == entries_.size()) return sorted_;
  // A name's first sixteen folded bytes as two numbers in the same order decide nearly
  // every comparison without folding the names again; only longer names that agree
  // there are compared byte by byte.
  struct Keyed {
    std::uint64_t head;
    std::uint64_t next;
    const Entry* entry;
  };
  const auto word = [](std::string_view name, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + 8; ++i)
      value = value << 8 | (i < name.size() ? fold(name[i]) : 0u);
    return value;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries_.size());
  for (const Entry& e : entries_) keyed.push_back({word(e.name, 0), word(e.name, 8), &e});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    return compareNames(a.entry->name, b.entry->name) < 0;
  });
  sorted_.clear();
  sorted_.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted_.push_back(*k.entry);
  return sorted_;
}

}  // namespace nimtor
