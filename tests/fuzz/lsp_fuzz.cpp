// The language server on any input: as a stream of framed messages, and as a document
// asked about at positions the input chooses. Every message out must be JSON, every
// request must get exactly one answer, and nothing may crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/server.hpp"
#include "lsp/transport.hpp"

namespace {

using nimtor::Json;
using nimtor::lsp::Server;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "lsp_fuzz: %s\n", what);
    std::abort();
  }
}

// Every message is JSON with the protocol's version; returns how many answer `id`.
int answers(const std::vector<std::string>& out, int id) {
  int n = 0;
  for (const std::string& m : out) {
    const Json message = Json::parse(m, nullptr, false);
    check(!message.is_discarded() && message.is_object(), "a message out is no JSON object");
    check(message.value("jsonrpc", "") == "2.0", "a message out without jsonrpc 2.0");
    if (message.contains("id") && message["id"] == id) ++n;
  }
  return n;
}

void request(Server& server, int id, const char* method, const Json& params) {
  std::vector<std::string> out;
  server.receive(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump(),
                 out);
  check(answers(out, id) == 1, "a request without exactly one answer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;

  // The input as what a client sends.
  {
    Server server("fuzz");
    server.receive(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})", out);
    std::istringstream in(input);
    nimtor::lsp::MessageReader reader(in, 1 << 16);
    for (int i = 0; i < 64 && !server.exited(); ++i) {
      const nimtor::lsp::ReadResult r = reader.next();
      if (r.status == nimtor::lsp::ReadStatus::End) break;
      out.clear();
      if (r.status == nimtor::lsp::ReadStatus::Message) {
        server.receive(r.body, out);
      } else {
        server.unreadable("unreadable", out);
      }
      answers(out, -1);
    }
  }

  // The input as a document, asked about everywhere the input's bytes point.
  Server server("fuzz");
  server.receive(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})", out);
  out.clear();
  server.receive(Json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/didOpen"},
                      {"params", {{"textDocument", {{"uri", "file:///f"}, {"version", 1}, {"text", input}}}}}}
                     .dump(-1, ' ', false, Json::error_handler_t::replace),
                 out);
  answers(out, -1);
  const Json document = {{"uri", "file:///f"}};
  static const char* const kAtPosition[] = {
      "textDocument/hover",         "textDocument/definition",    "textDocument/references",
      "textDocument/documentHighlight", "textDocument/prepareRename", "textDocument/completion"};
  int id = 1;
  for (std::size_t i = 0; i + 1 < size && i < 32; i += 2) {
    const Json position = {{"line", data[i] % 16}, {"character", data[i + 1] % 48}};
    for (const char* method : kAtPosition)
      request(server, id++, method, {{"textDocument", document}, {"position", position}});
    request(server, id++, "textDocument/rename",
            {{"textDocument", document}, {"position", position}, {"newName", "renamed"}});
  }
  const Json whole = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9999}, {"character", 0}}}};
  request(server, id++, "textDocument/documentSymbol", {{"textDocument", document}});
  request(server, id++, "textDocument/formatting", {{"textDocument", document}});
  request(server, id++, "textDocument/inlayHint", {{"textDocument", document}, {"range", whole}});
  request(server, id++, "textDocument/codeAction",
          {{"textDocument", document}, {"range", whole}, {"context", {{"diagnostics", Json::array()}}}});
  return 0;
}
