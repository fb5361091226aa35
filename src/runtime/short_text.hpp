// A text of 2 to 16 bytes read as two overlapping words: its first and its last `width`
// bytes, where width is 2, 4 or 8 (the largest that fits). Comparing or searching those
// two words replaces a loop over the bytes, whose length-dependent exit mispredicts on
// every line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "runtime/byte_words.hpp"

namespace nimtor {

struct ShortText {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::size_t width = 0;

  static constexpr std::size_t kMaxSize = 16;
  static constexpr bool fits(std::size_t size) { return size >= 2 && size <= kMaxSize; }

  // `text` must fit. Byte i of a window is bits 8i..8i+7 of its word on every platform.
  static constexpr ShortText of(std::string_view text) {
    const std::size_t size = text.size();
    const std::size_t width = size >= 8 ? 8 : size >= 4 ? 4 : 2;
    return {load(text.data(), width), load(text.data() + size - width, width), width};
  }

  // Where the first byte equal to `c` is, if any; `c` is not NUL, so the zero bytes past a
  // short window never match.
  constexpr std::optional<std::size_t> find(char c, std::size_t size) const {
    if (const std::uint64_t found = bytesEqualTo(head, static_cast<unsigned char>(c)); found != 0)
      return static_cast<std::size_t>(std::countr_zero(found)) / 8;
    if (const std::uint64_t found = bytesEqualTo(tail, static_cast<unsigned char>(c)); found != 0)
      return size - width + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    return std::nullopt;
  }

  friend constexpr bool operator==(const ShortText&, const ShortText&) = default;

 private:
  static constexpr std::uint64_t load(const char* p, std::size_t width) {
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
      // One load of the window's width; the compiler knows each of the three sizes.
      switch (width) {
        case 8: {
          std::uint64_t v;
          std::memcpy(&v, p, 8);
          return v;
        }
        case 4: {
          std::uint32_t v;
          std::memcpy(&v, p, 4);
          return v;
        }
        default: {
          std::uint16_t v;
          std::memcpy(&v, p, 2);
          return v;
        }
      }
    }
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
  }
};

}  // namespace nimtor
