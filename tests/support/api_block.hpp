// Reading the blocks the C API hands over, as the page reads them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/c_api.h"

namespace nimtor::test {

// A block's parts (a count, the sizes, then the bytes); the block is freed.
inline std::vector<std::string> partsOf(std::uint8_t* block) {
  std::uint32_t count = 0;
  std::memcpy(&count, block, 4);
  std::vector<std::string> parts;
  const std::uint8_t* data = block + 4 * (1 + count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    std::memcpy(&size, block + 4 * (1 + i), 4);
    parts.emplace_back(reinterpret_cast<const char*>(data), size);
    data += size;
  }
  nimtor_free(block);
  return parts;
}

}  // namespace nimtor::test
