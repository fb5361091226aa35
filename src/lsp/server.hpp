// The language server's protocol: JSON-RPC requests and notifications in, answers and
// notifications out, over the open documents. It never throws and never trusts a
// message: anything malformed gets the protocol's error answer (or, for a notification,
// which has no answer, a log message) and the server goes on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/analysis.hpp"
#include "lsp/document.hpp"
#include "runtime/json.hpp"

namespace nimtor::lsp {

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
};

// No engine program comes near this; a larger document is refused, not analysed.
inline constexpr std::size_t kLargestDocument = std::size_t{4} << 20;
// The largest message read: a document of the largest size, every byte escaped.
inline constexpr std::size_t kLargestMessage = std::size_t{32} << 20;

class Server {
 public:
  explicit Server(std::string version) : version_(std::move(version)) {}

  // Handles one message body; what to send back is appended to `out`, each a JSON text.
  void receive(std::string_view body, std::vector<std::string>& out);
  // What to send for a message the transport could not read.
  void unreadable(std::string_view why, std::vector<std::string>& out);

  bool exited() const { return exited_; }
  // After exit: 0 when shutdown came first.
  int exitCode() const { return shutdown_ ? 0 : 1; }

 private:
  struct Reply {
    Json result;
    std::optional<std::pair<int, std::string>> error;
  };

  Reply request(std::string_view method, const Json& params, std::vector<std::string>& out);
  void notification(std::string_view method, const Json& params, std::vector<std::string>& out);

  Reply initialize(const Json& params);
  void didOpen(const Json& params, std::vector<std::string>& out);
  void didChange(const Json& params, std::vector<std::string>& out);
  void didClose(const Json& params, std::vector<std::string>& out);
  void publish(const std::string& uri, std::vector<std::string>& out);
  void log(std::string_view text, std::vector<std::string>& out);

  // An open document and its analysis, none when it is too large to analyse.
  struct Open {
    TextDocument text;
    std::optional<Analysis> analysis;
  };

  // The document a request names, analysed, or the error to answer with.
  const Open* document(const Json& params, Reply& reply) const;
  // The offset of the request's position in `open`, or the error to answer with.
  std::optional<std::size_t> offset(const Json& params, const Open& open, Reply& reply) const;
  void analyse(Open& open);

  std::string version_;
  std::map<std::string, Open> documents_;
  Encoding encoding_ = Encoding::Utf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

// Serialises a message; text that is not valid UTF-8 is replaced, never refused.
std::string dump(const Json& message);

}  // namespace nimtor::lsp
