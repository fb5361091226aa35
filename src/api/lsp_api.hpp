// nimtor-lsp's answers on the page: hover, go to a label and the quick fixes, from the
// server's own feature functions (lsp/features.hpp) over the same analysis, so the page
// says what an editor with the server says. The page asks only when the user does: a
// pointer resting on a word, F12, a diagnostic's tooltip. Positions are the protocol's
// (lines broken at LF, CR LF and a lone CR; characters in UTF-16 units, as the page's
// editor counts them), and each answer is the JSON result the server would send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "asm/analysis.hpp"
#include "lsp/document.hpp"

namespace nimtor::api {

class PageLanguage {
 public:
  // The server's result for `method` about `source`: "textDocument/hover" and
  // "textDocument/definition" at `from`, "textDocument/codeAction" for the range from `from`
  // to `to`. "null" where the server has nothing to say, for a position past the end, an
  // unknown method and a source too long for the server to analyse.
  std::string answer(std::string_view source, std::string_view method, lsp::Position from,
                     lsp::Position to);

 private:
  // The last source and its analysis: the page asks several things of one text.
  std::optional<lsp::TextDocument> document_;
  std::optional<Analysis> analysis_;
};

}  // namespace nimtor::api

extern "C" {

// One part: PageLanguage::answer of the module's one PageLanguage (the block of c_api.h).
// Unlike the calls of c_api.h it keeps the last source's analysis from call to call.
std::uint8_t* nimtor_language(const char* source, std::size_t size, const char* method,
                              std::size_t methodSize, std::uint32_t fromLine,
                              std::uint32_t fromCharacter, std::uint32_t toLine,
                              std::uint32_t toCharacter);
}
