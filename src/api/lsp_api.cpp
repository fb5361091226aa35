/*
 * Answers an editor's questions about a source text as JSON, through a C entry point. The entry
 * point wraps its raw arguments in views and passes them to one long-lived object, which
 * reassembles only when the text differs from the last one. It then turns line and character
 * positions into byte offsets for the feature functions, and the answer goes back as a
 * length-prefixed block.
 */
#include "api/lsp_api.hpp"

#include <cstdlib>
#include <cstring>

#include "lsp/features.hpp"
#include "lsp/server.hpp"
#include "runtime/json.hpp"

namespace nimtor::api {

std::string PageLanguage::answer(std::string_view source, std::string_view method,
                                 lsp::Position from, lsp::Position to) {
  // Checked before the cache is touched, so an oversized source leaves the last text and its
  // analysis in place.
  if (source.size() > lsp::kLargestDocument) return "null";
  // The analysis holds byte ranges into this text, so both are replaced together.
  if (!document_ || document_->text() != source) {
    analysis_.reset();
    document_.emplace(std::string(source), 0);
    analysis_ = assemble(document_->text());
  }
  constexpr auto kEncoding = lsp::Encoding::Utf16;
  const std::optional<std::size_t> begin = document_->offsetOf(from, kEncoding);
  const std::optional<std::size_t> end = document_->offsetOf(to, kEncoding);
  if (!begin || !end) return "null";
  const lsp::View view{*document_, *analysis_, kEncoding, "file:///playground.src"};
  if (method == "textDocument/hover") return dumpJson(lsp::hover(view, *begin));
  if (method == "textDocument/definition") return dumpJson(lsp::definition(view, *begin));
  // An empty range passes; a reversed one falls through to "null".
  if (method == "textDocument/codeAction" && *begin <= *end)
    return dumpJson(lsp::codeActions(view, {*begin, *end}));
  return "null";
}

}  // namespace nimtor::api

extern "C" {

std::uint8_t* nimtor_language(const char* source, std::size_t size, const char* method,
                              std::size_t methodSize, std::uint32_t fromLine,
                              std::uint32_t fromCharacter, std::uint32_t toLine,
                              std::uint32_t toCharacter) {
  static nimtor::api::PageLanguage language;
  const std::string answer = language.answer({source, size}, {method, methodSize},
                                             {fromLine, fromCharacter}, {toLine, toCharacter});
  // The block of c_api.h with one part: the count, the part's length, its bytes.
  const auto count = std::uint32_t{1};
  const auto length = static_cast<std::uint32_t>(answer.size());
  // The caller owns the block. For the answer "null" it is 4 + 4 + 4 = 12 bytes, with no
  // terminator.
  auto* block = static_cast<std::uint8_t*>(std::malloc(2 * sizeof(std::uint32_t) + answer.size()));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &count, sizeof count);
  std::memcpy(block + sizeof count, &length, sizeof length);
  std::memcpy(block + 2 * sizeof(std::uint32_t), answer.data(), answer.size());
  return block;
}
}
