// UTF-8 as the documents and the diagnostics count it: a valid sequence is one character,
// and so is each byte that is not part of one (a JSON text shows it as U+FFFD).
#pragma once

#include <cstddef>
#include <string_view>

namespace nimtor {

// The length of the valid UTF-8 sequence of two to four bytes at the start of `text`, or
// 0 (for ASCII too): no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8Length(std::string_view text);

// The characters of `text`.
std::size_t characterCount(std::string_view text);

}  // namespace nimtor
