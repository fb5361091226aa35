// Sorted name list: entries are kept in order of addition behind a hash index, and
// sorted only when they are read in order (the listing trailer and the output files).
#include "runtime/name_list.hpp"

#include <algorithm>

#include "runtime/byte_words.hpp"
#include "runtime/short_text.hpp"

namespace nimtor {

namespace {

unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// ASCII capitals of every byte of `word` in lower case.
constexpr std::uint64_t foldWord(std::uint64_t word) {
  const std::uint64_t low7 = word & ~kByteHighBits;  // no carry crosses a byte below
  const std::uint64_t atLeastA = low7 + kByteOnes * (0x80 - 'A');
  const std::uint64_t pastZ = low7 + kByteOnes * (0x80 - 'Z' - 1);
  const std::uint64_t capital = atLeastA & ~pastZ & ~word & kByteHighBits;
  return word | capital >> 2;
}

// Names of up to sixteen bytes, nearly all of them, are hashed and compared a word at a
// time; longer ones byte by byte.
std::uint64_t hashName(std::string_view name) {
  if (ShortText::fits(name.size())) {
    const ShortText text = ShortText::of(name);
    std::uint64_t hash = foldWord(text.head) * 0x9E37'79B9'7F4A'7C15u;
    hash = (hash ^ (foldWord(text.tail) + name.size())) * 0xC2B2'AE3D'27D4'EB4Fu;
    return hash ^ hash >> 32;
  }
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a over the folded bytes
  for (char c : name) hash = (hash ^ fold(c)) * 0x100000001B3u;
  return hash;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (ShortText::fits(a.size())) {
    const ShortText x = ShortText::of(a);
    const ShortText y = ShortText::of(b);
    return foldWord(x.head) == foldWord(y.head) && foldWord(x.tail) == foldWord(y.tail);
  }
  return compareNames(a, b) == 0;
}

// A slot holds an entry number in its low half and the low half of the name's hash in
// its upper half: probing past other names rarely has to read them, and the table grows
// without hashing every name again.
constexpr std::uint64_t kEmptySlot = ~std::uint64_t{0};
std::uint64_t slotFor(std::uint64_t hash, std::size_t entry) {
  return hash << 32 | static_cast<std::uint32_t>(entry);
}
std::uint64_t hashIn(std::uint64_t slot) {
  return slot >> 32;
}
bool sameHash(std::uint64_t slot, std::uint64_t hash) {
  return hashIn(slot) == (hash & 0xFFFF'FFFFu);
}
std::size_t entryIn(std::uint64_t slot) {
  return static_cast<std::uint32_t>(slot);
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

std::optional<std::size_t> SortedNameList::entryOf(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = hashName(name);
  for (std::size_t slot = hash & mask; slots_[slot] != kEmptySlot; slot = (slot + 1) & mask) {
    const std::size_t entry = entryIn(slots_[slot]);
    if (sameHash(slots_[slot], hash) && sameName(nameOf(entry), name)) return entry;
  }
  return std::nullopt;
}

void SortedNameList::grow() {
  const std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
  std::vector<std::uint64_t> old(size, kEmptySlot);
  old.swap(slots_);
  // The half of the hash a slot keeps places it in any table of up to 2^32 slots.
  const bool placedBySlot = size <= (std::size_t{1} << 32);
  for (const std::uint64_t entrySlot : old) {
    if (entrySlot == kEmptySlot) continue;
    const std::uint64_t hash =
        placedBySlot ? hashIn(entrySlot) : hashName(nameOf(entryIn(entrySlot)));
    std::size_t slot = hash & (size - 1);
    while (slots_[slot] != kEmptySlot) slot = (slot + 1) & (size - 1);
    slots_[slot] = entrySlot;
  }
}

void SortedNameList::addObject(std::string_view name, std::int64_t value) {
  // Keep the table at most half full so that probes stay short.
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = hashName(name);
  std::size_t slot = hash & mask;
  for (; slots_[slot] != kEmptySlot; slot = (slot + 1) & mask)
    if (sameHash(slots_[slot], hash) && sameName(nameOf(entryIn(slots_[slot])), name)) return;
  names_.append(name);
  entries_.push_back(Entry{names_.size(), value});
  order_.clear();
  slots_[slot] = slotFor(hash, entries_.size() - 1);
}

std::optional<std::int64_t> SortedNameList::valueOf(std::string_view name) const {
  const std::optional<std::size_t> entry = entryOf(name);
  if (!entry) return std::nullopt;
  return entries_[*entry].value;
}

void SortedNameList::sortEntries() const {
  // Sorting compares mostly by the first sixteen folded bytes packed into two integers;
  // only names that agree there are compared in full. Shorter names pad with zero bytes,
  // so the integer order never contradicts compareNames.
  struct Keyed {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t entry;
  };
  const auto pack = [](std::string_view name, std::size_t from) {
    std::uint64_t key = 0;
    for (std::size_t b = from; b < from + 8; ++b)
      key = key << 8 | (b < name.size() ? fold(name[b]) : 0u);
    return key;
  };
  std::vector<Keyed> keyed(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i)
    keyed[i] = Keyed{pack(nameOf(i), 0), pack(nameOf(i), 8), static_cast<std::uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.tail != b.tail) return a.tail < b.tail;
    return compareNames(nameOf(a.entry), nameOf(b.entry)) < 0;
  });
  order_.resize(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order_[i] = keyed[i].entry;
}

void SortedNameList::sort() const {
  if (order_.size() != entries_.size()) sortEntries();
}

std::size_t SortedNameList::sortedEntry(std::size_t index) const {
  sort();
  return order_[index];
}

std::optional<std::size_t> SortedNameList::find(std::string_view name) const {
  if (!entryOf(name)) return std::nullopt;
  std::size_t low = 0;
  std::size_t high = entries_.size();
  while (low < high) {  // binary search of the sorted order
    const std::size_t mid = low + (high - low) / 2;
    const int order = compareNames(nameOf(sortedEntry(mid)), name);
    if (order == 0) return mid;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return std::nullopt;
}

std::string_view SortedNameList::strings(std::size_t index) const {
  return nameOf(sortedEntry(index));
}

std::int64_t SortedNameList::objects(std::size_t index) const {
  return entries_[sortedEntry(index)].value;
}

}  // namespace nimtor
