// The language server of nimtor-lsp for the page's one document: the page hands it
// JSON-RPC messages, one at a time, as an editor would over standard input, and gets back
// what the server sends. The page's hover, go to a label and quick fixes are then the
// server's own answers, and the page asks only when the user does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/server.hpp"

namespace nimtor::api {

class PageLanguageServer {
 public:
  PageLanguageServer();

  // What the server sends for `message` (answers, diagnostics, log lines), as a JSON array
  // of messages; "[]" when it sends nothing.
  std::string receive(std::string_view message);

 private:
  lsp::Server server_;
};

}  // namespace nimtor::api

extern "C" {

// One part: PageLanguageServer::receive of the module's one server. Unlike the calls of
// c_api.h this keeps state between calls: the open document and its analysis.
std::uint8_t* nimtor_lsp(const char* message, std::size_t size);
}
