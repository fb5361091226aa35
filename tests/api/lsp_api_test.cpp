// The page's language answers: each is what nimtor-lsp's server answers for the same
// request about the same text, through the module's export as the page calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/c_api.h"
#include "api/lsp_api.hpp"
#include "lsp/server.hpp"
#include "runtime/json.hpp"

namespace nimtor {
namespace {

const std::string kUri = "file:///playground.src";

// The server's answer to one request about `text`, from a fresh session.
Json serverAnswer(const std::string& text, const std::string& method, const Json& params) {
  lsp::Server server("test");
  std::vector<std::string> out;
  const auto send = [&](const Json& m) { server.receive(m.dump(), out); };
  send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}});
  send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", kUri}, {"languageId", "nimtor"}, {"version", 1}, {"text", text}}}}}});
  Json request = params;
  request["textDocument"] = {{"uri", kUri}};
  out.clear();
  send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", method}, {"params", request}});
  const Json answer = Json::parse(out.at(0));
  return answer.contains("result") ? answer["result"] : Json(nullptr);
}

// What the module's export answers, parsed.
Json exported(const std::string& text, const std::string& method, lsp::Position from,
              lsp::Position to) {
  std::uint8_t* block = nimtor_language(
      text.data(), text.size(), method.data(), method.size(), static_cast<std::uint32_t>(from.line),
      static_cast<std::uint32_t>(from.character), static_cast<std::uint32_t>(to.line),
      static_cast<std::uint32_t>(to.character));
  std::uint32_t count = 0;
  std::uint32_t size = 0;
  std::memcpy(&count, block, 4);
  std::memcpy(&size, block + 4, 4);
  const std::string part(reinterpret_cast<const char*>(block + 8), size);
  nimtor_free(block);
  EXPECT_EQ(count, 1u);
  return Json::parse(part);
}

Json position(lsp::Position p) {
  return {{"line", p.line}, {"character", p.character}};
}

const std::string kProgram =
    ".segment main\nup:     ramp    0.3, 100\n        branch  0, up\n        ld      ra, 0x80\n";
// A lone CR breaks a line for the protocol, not for the assembler; a character of two
// UTF-16 units before the time.
const std::string kBroken = "; \xF0\x9F\x92\xA1\r.segment main\n\xF0\x9F\x92\xA1: ramp 0.3, 100\n  rmp 0.5, 16\n";

TEST(PageLanguage, AnswersAsTheServer) {
  struct Case {
    const std::string& text;
    std::string method;
    lsp::Position from;
    lsp::Position to;
  };
  const std::vector<Case> cases = {
      {kProgram, "textDocument/hover", {1, 17}, {1, 17}},       // the ramp's time
      {kProgram, "textDocument/hover", {1, 9}, {1, 9}},         // the ramp
      {kProgram, "textDocument/hover", {2, 20}, {2, 20}},       // a label's use
      {kProgram, "textDocument/hover", {0, 3}, {0, 3}},         // nothing to say
      {kProgram, "textDocument/definition", {2, 19}, {2, 19}},  // the label's use
      {kProgram, "textDocument/definition", {1, 10}, {1, 10}},  // no label there
      {kProgram, "textDocument/codeAction", {3, 20}, {3, 24}},  // 0x80
      {kProgram, "textDocument/codeAction", {0, 0}, {4, 0}},    // the whole text
      {kBroken, "textDocument/hover", {2, 11}, {2, 11}},
      {kBroken, "textDocument/codeAction", {3, 2}, {3, 5}},     // rmp
      {kProgram, "textDocument/hover", {1, 17}, {1, 17}},       // the first text again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " at " + std::to_string(c.from.line) + ":" + std::to_string(c.from.character));
    const Json params = c.method == "textDocument/codeAction"
                            ? Json{{"range", {{"start", position(c.from)}, {"end", position(c.to)}}},
                                   {"context", {{"diagnostics", Json::array()}}}}
                            : Json{{"position", position(c.from)}};
    EXPECT_EQ(exported(c.text, c.method, c.from, c.to), serverAnswer(c.text, c.method, params));
  }
  // What the cases show: the real duration, the label's definition, the fixes.
  EXPECT_NE(exported(kProgram, "textDocument/hover", {1, 17}, {1, 17})["contents"]["value"]
                .get<std::string>()
                .find("600 ticks = 0.29296875 s, 2.3 % shorter"),
            std::string::npos);
  EXPECT_EQ(exported(kProgram, "textDocument/definition", {2, 19}, {2, 19})["range"]["start"],
            position({1, 0}));
  EXPECT_EQ(exported(kProgram, "textDocument/codeAction", {3, 20}, {3, 24})[0]["edit"]["changes"][kUri][0]["newText"], "80h");
  EXPECT_EQ(exported(kBroken, "textDocument/codeAction", {3, 2}, {3, 5})[0]["edit"]["changes"][kUri][0]["newText"], "ramp");
  EXPECT_NE(exported(kBroken, "textDocument/hover", {2, 11}, {2, 11}), Json(nullptr));
}

TEST(PageLanguage, NothingForWhatTheServerRefuses) {
  api::PageLanguage language;
  EXPECT_EQ(language.answer(kProgram, "textDocument/hover", {9, 0}, {9, 0}), "null");
  EXPECT_EQ(language.answer(kProgram, "textDocument/rename", {1, 0}, {1, 0}), "null");
  EXPECT_EQ(language.answer(kProgram, "textDocument/codeAction", {3, 0}, {1, 0}), "null");
  std::string huge(lsp::kLargestDocument + 1, ' ');
  huge.replace(0, 14, ".segment main\n");
  EXPECT_EQ(language.answer(huge, "textDocument/hover", {0, 2}, {0, 2}), "null");
}

}  // namespace
}  // namespace nimtor
