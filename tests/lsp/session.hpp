// A client's side of the server for tests: messages in as JSON values, answers back.
#pragma once

#include <string>
#include <vector>

#include "lsp/server.hpp"

namespace nimtor::lsp::test {

class Session {
 public:
  explicit Session(const Json& capabilities = Json::object()) : server_("test") {
    request("initialize", {{"capabilities", capabilities}});
    notify("initialized", Json::object());
  }

  // Sends a notification; the messages the server sent back.
  std::vector<Json> notify(const std::string& method, const Json& params) {
    return send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The answer to a request (the whole response: result or error).
  Json request(const std::string& method, const Json& params) {
    const int id = ++lastId_;
    for (const Json& m : send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}))
      if (m.contains("id") && m["id"] == id) return m;
    return nullptr;
  }

  // What the server sends for raw bytes, as a transport would hand them over.
  std::vector<Json> raw(const std::string& body) {
    std::vector<std::string> out;
    server_.receive(body, out);
    return parsed(out);
  }

  // Opens `text` as file:///t.src; the diagnostics published for it.
  Json open(const std::string& text, const std::string& uri = "file:///t.src") {
    for (const Json& m : notify("textDocument/didOpen",
                                {{"textDocument",
                                  {{"uri", uri}, {"languageId", "nimtor"}, {"version", 1},
                                   {"text", text}}}}))
      if (m["method"] == "textDocument/publishDiagnostics") return m["params"]["diagnostics"];
    return nullptr;
  }

  // A request about a position of file:///t.src.
  Json at(const std::string& method, int line, int character, Json extra = Json::object()) {
    extra["textDocument"] = {{"uri", "file:///t.src"}};
    extra["position"] = {{"line", line}, {"character", character}};
    return request(method, extra);
  }

  Server& server() { return server_; }

 private:
  std::vector<Json> send(const Json& message) { return raw(message.dump()); }

  static std::vector<Json> parsed(const std::vector<std::string>& out) {
    std::vector<Json> messages;
    for (const std::string& m : out) messages.push_back(Json::parse(m));
    return messages;
  }

  Server server_;
  int lastId_ = 0;
};

}  // namespace nimtor::lsp::test
