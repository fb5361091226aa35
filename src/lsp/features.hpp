// The answers of the language server, each read from one document's text and its
// analysis: offsets in, protocol values out. Nothing here parses the source again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "asm/analysis.hpp"
#include "lsp/document.hpp"
#include "runtime/json.hpp"

namespace nimtor::lsp {

struct View {
  const TextDocument& document;
  const Analysis& analysis;
  Encoding encoding;
  std::string_view uri;

  std::string_view text(TextRange r) const {
    return std::string_view(document.text()).substr(r.begin, r.end - r.begin);
  }
  Json position(std::size_t offset) const;
  Json range(TextRange r) const;
  Json location(TextRange r) const;
};

Json diagnostics(const View& view);
Json hover(const View& view, std::size_t offset);  // null where there is nothing to say
Json definition(const View& view, std::size_t offset);
Json references(const View& view, std::size_t offset, bool withDefinition);
Json highlights(const View& view, std::size_t offset);
Json prepareRename(const View& view, std::size_t offset);
// The edit, or why the name cannot be given.
std::variant<Json, std::string> rename(const View& view, std::size_t offset,
                                       std::string_view name);
Json completion(const View& view, std::size_t offset);
Json symbols(const View& view);
Json inlayHints(const View& view, TextRange range);
Json formatting(const View& view);
Json codeActions(const View& view, TextRange range);

// The source laid out as the bundled examples are: labels in column 1, statements at
// column 9, operands at column 17, comments at column 33, each further out where the text
// before it is longer. The tokens and their order stay, so the program is the same.
std::string formatSource(std::string_view source, const Analysis& analysis);

}  // namespace nimtor::lsp
