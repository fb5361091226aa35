/*
 * Turns one JSON-RPC message body at a time into zero or more serialised messages appended to
 * `out`. receive checks the envelope, passes a message without an id to notification, and answers
 * one with an id from the Reply that initialize or request returns. Opening or changing a document
 * analyses its text and publishes its diagnostics; the document requests then read the stored text
 * and analysis through a View. initialize has to come first, because it settles encoding_, which
 * later conversions between positions and offsets use.
 */
#include "lsp/server.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <variant>

#include "lsp/features.hpp"

namespace nimtor::lsp {

namespace {

// Null stands both for a missing key and for a value that is not an object, so callers can chain
// lookups into unchecked input without testing its shape. The pointer refers into `object` and is
// good only while that lives.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integer(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  return value->get<std::int64_t>();
}

std::optional<Position> position(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  const std::optional<std::int64_t> line = integer(*value, "line");
  const std::optional<std::int64_t> character = integer(*value, "character");
  if (!line || !character || *line < 0 || *character < 0) return std::nullopt;
  return Position{*line, *character};
}

// An absent range and a malformed one both give nullopt, so a caller for whom they differ has to
// look for the key itself, as didChange does. The order of start and end is not checked here;
// request compares the offsets.
std::optional<Range> range(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  const std::optional<Position> start = position(*value, "start");
  const std::optional<Position> end = position(*value, "end");
  if (!start || !end) return std::nullopt;
  return Range{*start, *end};
}

Json response(const Json& id) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}};
}

Json errorResponse(const Json& id, int code, std::string_view message) {
  Json out = response(id);
  out["error"] = {{"code", code}, {"message", message}};
  return out;
}

}  // namespace

std::string dump(const Json& message) {
  return dumpJson(message);
}

void Server::unreadable(std::string_view why, std::vector<std::string>& out) {
  out.push_back(dump(errorResponse(nullptr, kParseError, why)));
}

void Server::receive(std::string_view body, std::vector<std::string>& out) {
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    out.push_back(dump(errorResponse(nullptr, kParseError, "the message is not JSON")));
    return;
  }
  const Json* id = member(message, "id");
  const bool idUsable = id != nullptr && (id->is_number_integer() || id->is_string());
  const std::optional<std::string> method = text(message, "method");
  const std::optional<std::string> version = text(message, "jsonrpc");
  // member and text yield nothing for a non-object, so the lines above can run before is_object is
  // tested. A batch array thus gets a single error with a null id, and so does an explicit "id":
  // null, since the id has to be an integer or a string.
  if (!message.is_object() || !version || *version != "2.0" || (id != nullptr && !idUsable)) {
    out.push_back(dump(errorResponse(idUsable ? *id : Json(nullptr), kInvalidRequest,
                                     "not a JSON-RPC 2.0 request or notification")));
    return;
  }
  if (!method) {
    // An answer to a request of ours: the server sends none, so there is nothing to do.
    if (member(message, "result") != nullptr || member(message, "error") != nullptr) return;
    out.push_back(dump(errorResponse(idUsable ? *id : Json(nullptr), kInvalidRequest,
                                     "a request needs a method")));
    return;
  }
  static const Json kNoParams = Json::object();
  const Json* given = member(message, "params");
  const Json& params = given != nullptr ? *given : kNoParams;
  if (id == nullptr) {
    notification(*method, params, out);
    return;
  }
  Reply reply;
  // The order of these tests decides the error: initialized_ stays set after shutdown, so a late
  // second initialize is still told that it came twice, while other requests are told of the
  // shutdown.
  if (*method == "initialize") {
    reply = initialized_ ? Reply{nullptr, {{kInvalidRequest, "initialize came twice"}}}
                         : initialize(params);
  } else if (!initialized_) {
    reply.error = {kServerNotInitialized, "the first request must be initialize"};
  } else if (shutdown_) {
    reply.error = {kInvalidRequest, "the server is shutting down"};
  } else {
    reply = request(*method, params, out);
  }
  Json answer = response(*id);
  if (reply.error) {
    answer["error"] = {{"code", reply.error->first}, {"message", reply.error->second}};
  } else {
    answer["result"] = std::move(reply.result);
  }
  out.push_back(dump(answer));
}

// The client lists the encodings it accepts. utf-8 is taken wherever it stands in that list;
// without it encoding_ keeps its UTF-16 default. Missing or oddly typed capabilities just end the
// chain of ifs and are not an error.
Server::Reply Server::initialize(const Json& params) {
  if (const Json* capabilities = member(params, "capabilities"))
    if (const Json* general = member(*capabilities, "general"))
      if (const Json* encodings = member(*general, "positionEncodings");
          encodings != nullptr && encodings->is_array())
        for (const Json& e : *encodings)
          if (e.is_string() && e.get<std::string>() == "utf-8") encoding_ = Encoding::Utf8;
  initialized_ = true;
  // What is announced here has to match what request and notification handle. Sync kind 2 is
  // incremental, so the client may send changes with ranges.
  const Json capabilities = {
      {"positionEncoding", encoding_ == Encoding::Utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"completionProvider", {{"triggerCharacters", Json::array({" ", ","})}}},
      {"documentSymbolProvider", true},
      {"inlayHintProvider", true},
      {"documentFormattingProvider", true},
      {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
  };
  return {Json{{"capabilities", capabilities},
               {"serverInfo", {{"name", "nimtor-lsp"}, {"version", version_}}}},
          {}};
}

Server::Reply Server::request(std::string_view method, const Json& params,
                              std::vector<std::string>&) {
  if (method == "shutdown") {
    shutdown_ = true;
    return {nullptr, {}};
  }
  static constexpr std::string_view kDocumentMethods[] = {
      "textDocument/hover",          "textDocument/definition",    "textDocument/references",
      "textDocument/documentHighlight", "textDocument/prepareRename", "textDocument/rename",
      "textDocument/completion",     "textDocument/documentSymbol", "textDocument/inlayHint",
      "textDocument/formatting",     "textDocument/codeAction"};
  // Checking the name before the document gives an unknown method its own error even when the
  // params are bad too. The list also guards the end of this function, where whatever is left is
  // taken as rename: a name added here without a branch below would be handled as one.
  if (std::find(std::begin(kDocumentMethods), std::end(kDocumentMethods), method) ==
      std::end(kDocumentMethods))
    return {nullptr, {{kMethodNotFound, "no method " + std::string(method)}}};
  Reply reply;
  const Open* open = document(params, reply);
  if (open == nullptr) return reply;
  // document has already found textDocument.uri and an analysis, so the dereferences here and in
  // the next statement hold. The string is a named local because View keeps just a string_view of
  // it.
  const std::string uri = text(*member(params, "textDocument"), "uri").value_or("");
  const View view{open->text, *open->analysis, encoding_, uri};
  // Requests without a position.
  if (method == "textDocument/documentSymbol") return {symbols(view), {}};
  if (method == "textDocument/formatting") return {formatting(view), {}};
  if (method == "textDocument/inlayHint" || method == "textDocument/codeAction") {
    const std::optional<Range> r = range(params, "range");
    const std::optional<std::size_t> from =
        r ? open->text.offsetOf(r->start, encoding_) : std::nullopt;
    const std::optional<std::size_t> to = r ? open->text.offsetOf(r->end, encoding_) : std::nullopt;
    // The two ends may be equal, so an empty range passes.
    if (!from || !to || *to < *from) return {nullptr, {{kInvalidParams, "no range in the document"}}};
    return {method == "textDocument/inlayHint" ? inlayHints(view, {*from, *to})
                                               : codeActions(view, {*from, *to}),
            {}};
  }
  const std::optional<std::size_t> at = offset(params, *open, reply);
  if (!at) return reply;
  if (method == "textDocument/hover") return {hover(view, *at), {}};
  if (method == "textDocument/definition") return {definition(view, *at), {}};
  if (method == "textDocument/references") {
    bool declaration = false;
    if (const Json* context = member(params, "context"))
      if (const Json* d = member(*context, "includeDeclaration"); d && d->is_boolean())
        declaration = d->get<bool>();
    return {references(view, *at, declaration), {}};
  }
  if (method == "textDocument/documentHighlight") return {highlights(view, *at), {}};
  if (method == "textDocument/prepareRename") return {prepareRename(view, *at), {}};
  if (method == "textDocument/completion") return {completion(view, *at), {}};
  // textDocument/rename
  const std::optional<std::string> name = text(params, "newName");
  if (!name) return {nullptr, {{kInvalidParams, "no newName"}}};
  std::variant<Json, std::string> edit = lsp::rename(view, *at, *name);
  if (auto* why = std::get_if<std::string>(&edit)) return {nullptr, {{kRequestFailed, *why}}};
  return {std::get<Json>(std::move(edit)), {}};
}

void Server::notification(std::string_view method, const Json& params,
                          std::vector<std::string>& out) {
  // exit is handled before the state test so that it works before initialize and after shutdown.
  // Other notifications are dropped in both states without a message.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    didOpen(params, out);
  } else if (method == "textDocument/didChange") {
    didChange(params, out);
  } else if (method == "textDocument/didClose") {
    didClose(params, out);
  }
  // Other notifications ($/cancelRequest, didSave, configuration) change nothing here.
}

void Server::log(std::string_view message, std::vector<std::string>& out) {
  out.push_back(dump(Json{{"jsonrpc", "2.0"},
                          {"method", "window/logMessage"},
                          {"params", {{"type", 2}, {"message", message}}}}));
}

void Server::didOpen(const Json& params, std::vector<std::string>& out) {
  const Json* item = member(params, "textDocument");
  const std::optional<std::string> uri = item ? text(*item, "uri") : std::nullopt;
  const std::optional<std::string> content = item ? text(*item, "text") : std::nullopt;
  if (!uri || !content) return log("didOpen without a document's uri and text", out);
  // Opening a uri that is already open replaces its text and version and drops the old analysis.
  // The reference into the map stays valid through analyse and publish, which add and remove no
  // entries. A missing version counts as 0.
  Open& open = documents_.insert_or_assign(
                              *uri, Open{TextDocument(*content, integer(*item, "version").value_or(0)),
                                         std::nullopt})
                    .first->second;
  analyse(open);
  publish(*uri, out);
}

void Server::didChange(const Json& params, std::vector<std::string>& out) {
  const Json* item = member(params, "textDocument");
  const std::optional<std::string> uri = item ? text(*item, "uri") : std::nullopt;
  // The end iterator stands both for a missing uri and for an unknown one; past the check below,
  // item and uri are known to be set.
  const auto it = uri ? documents_.find(*uri) : documents_.end();
  if (it == documents_.end()) return log("didChange for a document that is not open", out);
  const Json* changes = member(params, "contentChanges");
  if (changes == nullptr || !changes->is_array())
    return log("didChange without contentChanges", out);
  // Changes are applied in order, each to the text the previous one left, so their ranges cannot
  // be resolved ahead of the loop.
  for (const Json& c : *changes) {
    const std::optional<std::string> replacement = text(c, "text");
    const bool ranged = member(c, "range") != nullptr;
    const std::optional<Range> where = range(c, "range");
    // `ranged` tells a malformed range from an absent one. Without it both would reach change as
    // nullopt, and a broken range would be taken for a change that has none.
    if (!replacement || (ranged && !where) ||
        !it->second.text.change(where, *replacement, encoding_)) {
      log("a change to " + *uri + " lies outside the document; it and those after it are "
          "left out",
          out);
      break;
    }
  }
  // This part also runs after a rejected change: the changes already applied stay, the version
  // moves on, and the diagnostics are those of the text as it now stands.
  if (const std::optional<std::int64_t> version = integer(*item, "version"))
    it->second.text.setVersion(*version);
  analyse(it->second);
  publish(*uri, out);
}

void Server::didClose(const Json& params, std::vector<std::string>& out) {
  const Json* item = member(params, "textDocument");
  const std::optional<std::string> uri = item ? text(*item, "uri") : std::nullopt;
  if (!uri || documents_.erase(*uri) == 0) return;
  // A closed document's messages are withdrawn.
  out.push_back(dump(Json{{"jsonrpc", "2.0"},
                          {"method", "textDocument/publishDiagnostics"},
                          {"params", {{"uri", *uri}, {"diagnostics", Json::array()}}}}));
}

// Has to run after the text changes and before publish, which reads the result. The limit counts
// bytes: 4 << 20 is 4,194,304, and a document of exactly that size is still analysed. Beyond it
// the old analysis is cleared, so that one made from a shorter text is not used for the longer
// one.
void Server::analyse(Open& open) {
  if (open.text.text().size() > kLargestDocument) {
    open.analysis.reset();
    return;
  }
  open.analysis = assemble(open.text.text());
}

// The document must be in documents_, as at throws otherwise; didOpen and didChange call this with
// an entry they have just analysed.
void Server::publish(const std::string& uri, std::vector<std::string>& out) {
  const Open& open = documents_.at(uri);
  Json found = Json::array();
  if (open.analysis) {
    found = diagnostics(View{open.text, *open.analysis, encoding_, uri});
  } else {
    found.push_back({{"range", {{"start", {{"line", 0}, {"character", 0}}},
                                {"end", {{"line", 0}, {"character", 0}}}}},
                     {"severity", 1},
                     {"source", "nimtor"},
                     {"message", "the document holds more than 4 MiB: no engine program is "
                                 "that long, and it is not analysed"}});
  }
  out.push_back(dump(Json{{"jsonrpc", "2.0"},
                          {"method", "textDocument/publishDiagnostics"},
                          {"params", {{"uri", uri},
                                      {"version", open.text.version()},
                                      {"diagnostics", std::move(found)}}}}));
}

std::optional<std::size_t> Server::offset(const Json& params, const Open& open,
                                          Reply& reply) const {
  const std::optional<Position> p = position(params, "position");
  if (!p) {
    reply.error = {kInvalidParams, "no position"};
    return std::nullopt;
  }
  const std::optional<std::size_t> at = open.text.offsetOf(*p, encoding_);
  if (!at) reply.error = {kInvalidParams, "the position lies past the end of the document"};
  return at;
}

// Sets reply.error on each path that returns null, so request can hand the reply back at once. The
// pointer leads into documents_ and holds until that entry is erased or replaced, which happens in
// the notification handlers.
const Server::Open* Server::document(const Json& params, Reply& reply) const {
  const Json* item = member(params, "textDocument");
  const std::optional<std::string> uri = item ? text(*item, "uri") : std::nullopt;
  if (!uri) {
    reply.error = {kInvalidParams, "no textDocument.uri"};
    return nullptr;
  }
  const auto it = documents_.find(*uri);
  if (it == documents_.end()) {
    reply.error = {kInvalidParams, *uri + " is not open"};
    return nullptr;
  }
  if (!it->second.analysis) {
    reply.error = {kRequestFailed, *uri + " holds more than 4 MiB and is not analysed"};
    return nullptr;
  }
  return &it->second;
}

}  // namespace nimtor::lsp
