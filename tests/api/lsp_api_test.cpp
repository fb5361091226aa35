// The page's language server: the messages the page sends reach nimtor-lsp's server and
// its answers come back whole, through the module's export as the page calls it.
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

Json message(const std::string& method, const Json& params, int id = 0) {
  Json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  if (id != 0) m["id"] = id;
  return m;
}

// What the module's export answers, parsed.
Json exported(const Json& m) {
  const std::string text = m.is_string() ? m.get<std::string>() : m.dump();
  std::uint8_t* block = nimtor_lsp(text.data(), text.size());
  std::uint32_t count = 0;
  std::uint32_t size = 0;
  std::memcpy(&count, block, 4);
  std::memcpy(&size, block + 4, 4);
  const std::string part(reinterpret_cast<const char*>(block + 8), size);
  nimtor_free(block);
  EXPECT_EQ(count, 1u);
  return Json::parse(part);
}

Json at(const std::string& method, int id, int line, int character) {
  return message(method,
                 {{"textDocument", {{"uri", "file:///page.src"}}},
                  {"position", {{"line", line}, {"character", character}}}},
                 id);
}

const char* const kSource =
    ".segment main\nup:     ramp    0.3, 100\n        branch  0, up\n        ld      ra, 0x80\n";

// The module's one server keeps its document from call to call, and each answer is the
// one nimtor-lsp's server gives for the same messages.
TEST(PageLanguageServer, AnswersAsTheServer) {
  lsp::Server reference("0.8.0");
  const std::vector<Json> session = {
      message("initialize", {{"capabilities", Json::object()}}, 1),
      message("initialized", Json::object()),
      message("textDocument/didOpen",
              {{"textDocument",
                {{"uri", "file:///page.src"}, {"languageId", "nimtor"}, {"version", 1},
                 {"text", kSource}}}}),
      at("textDocument/hover", 2, 1, 18),
      at("textDocument/definition", 3, 2, 26),
      message("textDocument/codeAction",
              {{"textDocument", {{"uri", "file:///page.src"}}},
               {"range", {{"start", {{"line", 3}, {"character", 20}}},
                          {"end", {{"line", 3}, {"character", 20}}}}},
               {"context", {{"diagnostics", Json::array()}}}},
              4),
      message("textDocument/didChange",
              {{"textDocument", {{"uri", "file:///page.src"}, {"version", 2}}},
               {"contentChanges", Json::array({{{"text", ".segment main\n  wait 0.25\n"}}})}}),
      at("textDocument/hover", 5, 1, 8),
      "not JSON",
  };
  std::vector<Json> answers;
  for (const Json& m : session) {
    const std::string text = m.is_string() ? m.get<std::string>() : m.dump();
    std::vector<std::string> out;
    reference.receive(text, out);
    Json expected = Json::array();
    for (const std::string& o : out) expected.push_back(Json::parse(o));
    const Json got = exported(m);
    EXPECT_EQ(got, expected) << text;
    answers.push_back(got);
  }
  // A notification the server answers with nothing is an empty array.
  EXPECT_EQ(answers[1], Json::array());
  const std::string hover = answers[3][0]["result"]["contents"]["value"];
  EXPECT_NE(hover.find("600 ticks = 0.29296875 s, 2.3 % shorter"), std::string::npos) << hover;
  EXPECT_EQ(answers[4][0]["result"]["range"]["start"], Json({{"line", 1}, {"character", 0}}));
  EXPECT_EQ(answers[5][0]["result"][0]["edit"]["changes"]["file:///page.src"][0]["newText"], "80h");
  EXPECT_NE(answers[7][0]["result"]["contents"]["value"].get<std::string>().find("512 ticks = 0.25 s"),
            std::string::npos);
  EXPECT_EQ(answers[8][0]["error"]["code"], lsp::kParseError);
}

}  // namespace
}  // namespace nimtor
