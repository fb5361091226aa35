// UTF-8 as the documents and the diagnostics see it: a name or a line is bytes; a valid
// sequence is one character, and so is each byte that is not part of one (a document
// shows it as U+FFFD). A name that is not valid UTF-8, or holds control characters, must
// not make an XML, JSON or C file invalid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimtor {

// The length of the valid UTF-8 sequence at the start of `text` (1 for ASCII), or 0 when
// the text is empty or does not start with one: no overlong forms, no surrogates, nothing
// past U+10FFFF.
std::size_t utf8Length(std::string_view text);

// The characters of `text`.
std::size_t characterCount(std::string_view text);

// `text` as valid UTF-8 without control characters: each byte that is not part of valid
// UTF-8, and each C0 or C1 control character and DEL (line ends and tabs too), becomes
// U+FFFD. For a name shown on one line of a document.
std::string printableText(std::string_view text);

}  // namespace nimtor
