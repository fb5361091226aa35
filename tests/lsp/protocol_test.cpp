// The protocol around the features: framing, the lifecycle, and the error answers that
// bad messages get instead of a crash or silence.
#include <gtest/gtest.h>

#include <sstream>

#include "lsp/transport.hpp"
#include "session.hpp"

namespace nimtor::lsp {
namespace {

using test::Session;

TEST(Transport, MessagesHeadersAndLimits) {
  // The order of the parts matters, as each read starts where the one before stopped. The second
  // body has five characters but declares four, so its "]" is left over and spoils the header that
  // follows.
  std::istringstream in(
      "Content-Length: 2\r\n\r\n{}"
      "\r\n"  // a stray line between messages is passed over
      "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length: 4\r\n\r\n[1,2]"
      "Content-Length: 99999\r\n\r\n" +
      std::string(99999, 'x') +
      "Bogus\r\n\r\n"
      "Content-Length: 3\r\n\r\nnul");
  // The limit of 1000 bytes is far below the 99999 declared later, yet that length never counts,
  // because its header is not recognised.
  MessageReader reader(in, 1000);
  ReadResult r = reader.next();
  EXPECT_EQ(r.status, ReadStatus::Message);
  EXPECT_EQ(r.body, "{}");
  r = reader.next();
  EXPECT_EQ(r.status, ReadStatus::Message);
  EXPECT_EQ(r.body, "[1,2");  // the header's length rules, not the JSON
  r = reader.next();
  EXPECT_EQ(r.status, ReadStatus::BadHeader);  // "]Content-Length: 99999" is no header
  // With no length known, the run of x is not skipped as a body. It is read as the start of a
  // header line that ends in "Bogus", which gives the second bad header; after its empty line the
  // reader is back in step.
  r = reader.next();
  EXPECT_EQ(r.status, ReadStatus::BadHeader);
  r = reader.next();
  EXPECT_EQ(r.status, ReadStatus::Message);
  // The reader hands over `nul` although it is not JSON; judging the content is left to the
  // server.
  EXPECT_EQ(r.body, "nul");
  EXPECT_EQ(reader.next().status, ReadStatus::End);
}

TEST(Transport, ABodyOverTheLimitIsReadPast) {
  std::istringstream in("Content-Length: 5000\r\n\r\n" + std::string(5000, 'x') +
                        "Content-Length: 2\r\n\r\n{}");
  MessageReader reader(in, 1000);
  const ReadResult big = reader.next();
  // The body is not handed over, but its declared length is, and its 5000 bytes are consumed.
  // Otherwise the next read would begin among the x and miss the header of `{}`.
  EXPECT_EQ(big.status, ReadStatus::TooLarge);
  EXPECT_EQ(big.declared, 5000u);
  EXPECT_EQ(reader.next().body, "{}");
}

TEST(Transport, ACutBodyEndsTheInput) {
  std::istringstream in("Content-Length: 10\r\n\r\n{}");
  MessageReader reader(in, 1000);
  // Ten bytes are declared and two arrive: the partial body is dropped, not returned as a message.
  EXPECT_EQ(reader.next().status, ReadStatus::End);
}

TEST(Protocol, ErrorAnswers) {
  struct Row {
    const char* why;
    std::string body;
    int code;
    Json id;
  };
  // The id is echoed wherever a usable one can be read, even from an invalid request, and is null
  // otherwise. The `shutdown` without a version must not be carried out, since later rows still
  // expect the errors of a running server.
  const Row rows[] = {
      {"not JSON", "{\"jsonrpc\":", kParseError, nullptr},
      {"not an object", "[1]", kInvalidRequest, nullptr},
      {"no version", R"({"id":1,"method":"shutdown"})", kInvalidRequest, 1},
      {"an id of the wrong type", R"({"jsonrpc":"2.0","id":{},"method":"x"})", kInvalidRequest,
       nullptr},
      {"no method", R"({"jsonrpc":"2.0","id":3})", kInvalidRequest, 3},
      {"unknown method", R"({"jsonrpc":"2.0","id":"a","method":"foo/bar"})", kMethodNotFound, "a"},
      {"initialize twice", R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":{}})",
       kInvalidRequest, 4},
      {"a document not open",
       R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///none"},"position":{"line":0,"character":0}}})",
       kInvalidParams, 5},
      {"params of the wrong type",
       R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":[1,2]})",
       kInvalidParams, 6},
  };
  // One session serves all rows, so each row also shows that the bad messages before it did not
  // stop the server. Its constructor has already sent `initialize`, which makes the one in the
  // table the second.
  Session s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // Sent as raw bytes, because the other helpers of the session can only send well-formed
    // messages.
    const std::vector<Json> out = s.raw(r.body);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["error"]["code"], r.code);
    EXPECT_EQ(out[0]["id"], r.id);
  }
}

TEST(Protocol, PositionsPastTheEnd) {
  Session s;
  s.open("ld ra, 1\nend\n");
  // A line that does not exist, whether too large or negative, is an error and is not moved to the
  // nearest one.
  EXPECT_EQ(s.at("textDocument/hover", 9, 0)["error"]["code"], kInvalidParams);
  EXPECT_EQ(s.at("textDocument/hover", -1, 0)["error"]["code"], kInvalidParams);
  // A character past the end of its line means the line's end.
  EXPECT_FALSE(s.at("textDocument/hover", 1, 400).contains("error"));
}

TEST(Protocol, Lifecycle) {
  // Uses the server directly, since a Session would initialize it at once. `receive` adds its
  // answers to `out`, so the list is cleared before each count.
  Server server("test");
  std::vector<std::string> out;
  server.receive(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Json::parse(out[0])["error"]["code"], kServerNotInitialized);
  // Notifications before initialize are dropped without an answer.
  out.clear();
  server.receive(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", out);
  EXPECT_TRUE(out.empty());
  server.receive(R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{}})", out);
  server.receive(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})", out);
  out.clear();
  server.receive(R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{}})", out);
  ASSERT_EQ(out.size(), 1u);
  // After `shutdown` the same hover gets a different code than before `initialize`, so a client
  // can tell the two states apart.
  EXPECT_EQ(Json::parse(out[0])["error"]["code"], kInvalidRequest);
  EXPECT_FALSE(server.exited());
  server.receive(R"({"jsonrpc":"2.0","method":"exit"})", out);
  EXPECT_TRUE(server.exited());
  // The exit code is 0 because `shutdown` came before `exit`.
  EXPECT_EQ(server.exitCode(), 0);

  // A fresh server obeys `exit` even before `initialize`, when other notifications are dropped.
  Server abrupt("test");
  abrupt.receive(R"({"jsonrpc":"2.0","method":"exit"})", out);
  EXPECT_TRUE(abrupt.exited());
  EXPECT_EQ(abrupt.exitCode(), 1);  // no shutdown came first
}

TEST(Protocol, ADocumentTooLargeIsRefusedNotAnalysed) {
  Session s;
  // The text is one long comment, which has no errors of its own, so the single diagnostic must be
  // the refusal.
  const Json diagnostics = s.open(std::string(kLargestDocument + 1, ';'));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  // The code differs from the kInvalidParams given for a document that was never opened: this one
  // is known, but there is no analysis to answer from.
  EXPECT_EQ(s.at("textDocument/hover", 0, 0)["error"]["code"], kRequestFailed);
}

TEST(Protocol, PositionEncodingIsNegotiated) {
  // A client that states no encodings gets UTF-16; the other lists "utf-8" first and gets that.
  // Both open the same text, so only the counting of columns can differ.
  Session utf16;
  Session utf8(Json{{"general", {{"positionEncodings", Json::array({"utf-8", "utf-16"})}}}});
  // The label is a four-byte character, two UTF-16 units: the warning on "0" of "0,25"
  // starts 9 units or 11 bytes into its line.
  const std::string text = ";\n\xF0\x9F\x92\xA1: wait 0,25\nend\n";
  const Json d16 = utf16.open(text);
  const Json d8 = utf8.open(text);
  ASSERT_EQ(d16.size(), 1u);
  ASSERT_EQ(d8.size(), 1u);
  EXPECT_EQ(d16[0]["range"]["start"], Json({{"line", 1}, {"character", 9}}));
  EXPECT_EQ(d8[0]["range"]["start"], Json({{"line", 1}, {"character", 11}}));
}

}  // namespace
}  // namespace nimtor::lsp
