// What the editor shows, asked of the server as a client asks: hover, names and their
// uses, renames, completion, symbols, hints, quick fixes and diagnostics.
#include <gtest/gtest.h>

#include "session.hpp"

namespace nimtor::lsp {
namespace {

using test::Session;

// Lines 0 to 13; the columns in the tests count from 0.
const std::string kSource =
    ".segment main\n"                         // 0
    "        mux_map_addr rgb\n"              // 1
    "rise:   ramp    1.5, 200\n"              // 2
    "        wait    0.3\n"                   // 3
    "        branch  5, rise\n"               // 4
    "        jne     ra, rb, done\n"          // 5
    "        ld      ra, 0x80\n"              // 6
    "done:   end     i\n"                     // 7
    "rgb:    dw      111b\n"                  // 8
    "rise:   int\n"                           // 9
    ".segment other\n"                        // 10
    "        waitt   0.1\n"                   // 11
    "        branch  0, rse\n"                // 12
    "        trigger w2, s1\n";               // 13

// A null result becomes the empty string, so a row can expect "" where nothing is shown. An error
// answer carries no `result`, so ask only at positions the server accepts.
std::string hoverAt(Session& s, int line, int character) {
  const Json r = s.at("textDocument/hover", line, character);
  if (r["result"].is_null()) return "";
  return r["result"]["contents"]["value"];
}

// Each row compares the whole hover text, so a change of wording, rounding or word address shows
// up here. A line inserted into kSource shifts the line numbers used in the tests below, and may
// shift the addresses in these texts.
TEST(Features, Hover) {
  Session s;
  s.open(kSource);
  struct Row {
    int line;
    int character;
    std::string text;
  };
  // The ramp figures rest on 2048 ticks a second, as 3000 ticks = 1.46484375 s shows. The 1.5 s
  // written are 3072 ticks, or 15.36 for each of 200 steps; the engine takes 15 a step, 3000 in
  // all, which is 2.3 % short. The wait asks for 614.4 ticks and gets 608, 1.0 % short. The `jne`
  // at 04 skips one word counted from the next address, 05, and so lands on 06.
  const Row rows[] = {
      {2, 9,
       "**01** `1EC8` the engine moves the PWM up by 1 at the end of every 15 ticks, 200 times: "
       "1.46484375 s in all (it stops at 0 and 255)."},
      {2, 17, "`1.5`: the engine runs 3000 ticks = 1.46484375 s, 2.3 % shorter than the ramp's "
              "time written."},
      {3, 17, "`0.3`: the engine runs 608 ticks = 0.296875 s, 1.0 % shorter than the wait's time "
              "written."},
      {2, 22, "`200`: 200 steps up."},
      {4, 16, "`5` = 5 = 05h = 00000101b"},
      {4, 20, "label `rise` at 01, in segment `main`, used 1 time."},
      {2, 1, "label `rise` at 01, in segment `main`, used 1 time."},
      {5, 25, "label `done` at 06, in segment `main`, used 1 time."},
      {0, 10, "segment `main` at 00: engine 1 runs it (engine k runs the k-th segment by name)"},
      {4, 9, "**03** `A281` the engine jumps back to 01 5 times, so the loop runs 6 times, then "
             "goes on."},
      {5, 9, "**04** `8811` the engine goes on at 06 when ra differs from rb, else at the next "
             "word."},
      // 0007 is also the word of ramp 0, 7: what an engine would make of the row.
      {8, 9, "**07** `0007` data word; as a map row it lights LEDs 1, 2 and 3. Run by an "
             "engine, it moves the PWM up by 7 at once (its steps take no time), then goes on."},
      {7, 9, "**06** `D000` the engine interrupts the host and stops."},
      {5, 17, "`ra`: each engine has its own"},
      {13, 9, "**0A** `E102` the engine sends a trigger to engine 1, then waits for a trigger "
              "from engine 2."},
      {2, 14, ""},   // between tokens
      {11, 17, ""},  // the operand of a statement that is no statement
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.line << ":" << r.character);
    EXPECT_EQ(hoverAt(s, r.line, r.character), r.text);
  }
  // A time the engine cannot take has no duration to tell, nor a value of its own.
  Session tooLong;
  // A second session has its own server, so this text can use the same URI without replacing
  // kSource. Column 17 is inside `0.5`, which starts at column 16.
  tooLong.open("        wait    0.5\n");
  EXPECT_EQ(hoverAt(tooLong, 0, 17),
            "`0.5` is a time this statement could not take: see the line's message.");
}

TEST(Features, DefinitionReferencesAndHighlights) {
  Session s;
  s.open(kSource);
  const Json definition = s.at("textDocument/definition", 4, 20)["result"];
  EXPECT_EQ(definition["range"]["start"], Json({{"line", 2}, {"character", 0}}));
  EXPECT_EQ(definition["range"]["end"], Json({{"line", 2}, {"character", 4}}));
  const Json uses = s.at("textDocument/references", 2, 1,
                         {{"context", {{"includeDeclaration", false}}}})["result"];
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]["range"]["start"], Json({{"line", 4}, {"character", 19}}));
  // With the declaration: both definitions (the second changes nothing) and the use.
  EXPECT_EQ(s.at("textDocument/references", 2, 1,
                 {{"context", {{"includeDeclaration", true}}}})["result"].size(),
            3u);
  const Json marks = s.at("textDocument/documentHighlight", 8, 1)["result"];
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]["kind"], 3);  // written (the definition)
  EXPECT_EQ(marks[1]["kind"], 2);  // read
  // The cursor is on the number `0.3`, which has no definition; the answer is a null result rather
  // than an error.
  EXPECT_TRUE(s.at("textDocument/definition", 3, 17)["result"].is_null());
}

TEST(Features, Rename) {
  Session s;
  s.open(kSource);
  const Json prepared = s.at("textDocument/prepareRename", 4, 21)["result"];
  EXPECT_EQ(prepared["placeholder"], "rise");
  const Json edit = s.at("textDocument/rename", 4, 21, {{"newName", "climb"}})["result"];
  const Json& edits = edit["changes"]["file:///t.src"];
  ASSERT_EQ(edits.size(), 3u);
  for (const Json& e : edits) EXPECT_EQ(e["newText"], "climb");
  struct Row {
    std::string name;
    std::string why;
  };
  // The edit above is only returned, not applied, so the label is still `rise` when these names
  // are tried.
  const Row refused[] = {
      {"DONE", "label \"done\" exists already; names do not tell case apart"},
      {"a b", "a name holds no space, tab, comma or colon, and does not start with ;"},
      {"", "a name cannot be empty"},
  };
  for (const Row& r : refused) {
    SCOPED_TRACE(r.name);
    const Json answer = s.at("textDocument/rename", 4, 21, {{"newName", r.name}});
    EXPECT_EQ(answer["error"]["code"], kRequestFailed);
    EXPECT_EQ(answer["error"]["message"], r.why);
  }
}

// Keeps the order of the items, so the callers check sorting as well as content. An item without
// the field gives "" instead of throwing. Completion items carry their text in "label", document
// symbols in "name".
std::vector<std::string> labelsOf(const Json& items, const char* field = "label") {
  std::vector<std::string> out;
  for (const Json& i : items) out.push_back(i.value(field, ""));
  return out;
}

TEST(Features, Completion) {
  Session s;
  s.open(kSource + "        \n        jne ra, rb, \n        branch 1, \n");
  // A statement's place: every statement, with its operands as a snippet.
  const Json statements = s.at("textDocument/completion", 14, 8)["result"];
  // The exact number of statements offered: it has to change when the language gains or loses one.
  ASSERT_EQ(statements.size(), 29u);
  for (const Json& i : statements) {
    if (i["label"] == "ramp") {
      EXPECT_EQ(i["insertText"], "ramp ${1:t}, ${2:i}");
    }
  }
  // A jump reaches the labels up to 32 words after it, forward only: none after 0B.
  EXPECT_EQ(labelsOf(s.at("textDocument/completion", 15, 20)["result"]),
            std::vector<std::string>{});
  // The `jne` stands at 04, so `done` at 06 and `rgb` at 07 can be reached, while `rise` at 01
  // lies behind it. The second `rise`, at 08, is not offered because it defines nothing.
  EXPECT_EQ(labelsOf(s.at("textDocument/completion", 5, 24)["result"]),
            (std::vector<std::string>{"done", "rgb"}));
  // A branch may go backwards, so `rise` joins the list here. The names come in alphabetical
  // order, not by address.
  EXPECT_EQ(labelsOf(s.at("textDocument/completion", 4, 19)["result"]),
            (std::vector<std::string>{"done", "rgb", "rise"}));
  EXPECT_EQ(labelsOf(s.at("textDocument/completion", 6, 16)["result"]),
            (std::vector<std::string>{"ra", "rb", "rc", "rd"}));
}

TEST(Features, SymbolsAndHints) {
  Session s;
  s.open(kSource);
  const Json symbols =
      s.request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///t.src"}}}})["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "main");
  // The second "rise" changes nothing and is no symbol.
  EXPECT_EQ(labelsOf(symbols[0]["children"], "name"),
            (std::vector<std::string>{"rise", "done", "rgb"}));
  // Segment `other` is still listed although none of its lines has a label.
  EXPECT_TRUE(symbols[1]["children"].empty());
  const Json hints = s.request(
      "textDocument/inlayHint",
      {{"textDocument", {{"uri", "file:///t.src"}}},
       {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}}})["result"];
  // One hint follows the time at column 19, where `1.5` ends, and gives the time really run. The
  // other stands at column 24, the end of the line, and gives the address and the word.
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0]["label"], "= 1.46484375 s");
  EXPECT_EQ(hints[0]["position"], Json({{"line", 2}, {"character", 19}}));
  EXPECT_EQ(hints[1]["label"], "01 1EC8");
  EXPECT_EQ(hints[1]["position"], Json({{"line", 2}, {"character", 24}}));
}

TEST(Features, DiagnosticsAndQuickFixes) {
  Session s;
  const Json diagnostics = s.open(kSource);
  std::vector<std::string> messages;
  for (const Json& d : diagnostics) messages.push_back(d["message"]);
  ASSERT_GE(diagnostics.size(), 4u);
  // The same words as nimtor --diagnostics=gnu, and the first definition beside a second.
  bool related = false;
  for (const Json& d : diagnostics)
    if (d.contains("relatedInformation"))
      related = d["relatedInformation"][0]["location"]["range"]["start"] ==
                Json({{"line", 2}, {"character", 0}});
  EXPECT_TRUE(related);
  struct Row {
    int line;
    int column;
    std::string replaced;  // what the fix writes over
    std::string text;
  };
  // The column and the length of the old text give the range to overwrite: `waitt` at column 8 has
  // 5 characters, so its fix must end at column 13.
  const Row fixes[] = {
      {6, 20, "0x80", "80h"},
      {11, 8, "waitt", "wait"},
      {12, 19, "rse", "rise"},
  };
  for (const Row& r : fixes) {
    SCOPED_TRACE(r.text);
    // The range runs to column 30, past the end of these lines, to take in the whole line. The
    // context names no diagnostics, so the server has to find the fixes from its own analysis.
    const Json actions = s.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", "file:///t.src"}}},
         {"range", {{"start", {{"line", r.line}, {"character", 0}}}, {"end", {{"line", r.line}, {"character", 30}}}}},
         {"context", {{"diagnostics", Json::array()}}}})["result"];
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    const Json& edit = actions[0]["edit"]["changes"]["file:///t.src"][0];
    EXPECT_EQ(edit["newText"], r.text);
    EXPECT_EQ(edit["range"]["start"]["line"], r.line);
    EXPECT_EQ(edit["range"]["start"]["character"], r.column);
    EXPECT_EQ(edit["range"]["end"]["character"], r.column + static_cast<int>(r.replaced.size()));
  }
}

TEST(Features, IncrementalEditsRepublish) {
  Session s;
  ASSERT_TRUE(s.open("ld ra, 1\nend\n").empty());
  const std::vector<Json> out = s.notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", "file:///t.src"}, {"version", 2}}},
       {"contentChanges", Json::array({{{"range", {{"start", {{"line", 0}, {"character", 7}}},
                                                   {"end", {{"line", 0}, {"character", 8}}}}},
                                        {"text", "300"}}})}});
  ASSERT_EQ(out.size(), 1u);
  // The version sent with the edit comes back, so a client can tell which text the diagnostics
  // belong to.
  EXPECT_EQ(out[0]["params"]["version"], 2);
  ASSERT_EQ(out[0]["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(out[0]["params"]["diagnostics"][0]["message"],
            "data format: \"300\" is not from 0 to 255");
  // A whole-text change, then closing withdraws the diagnostics.
  s.notify("textDocument/didChange",
           {{"textDocument", {{"uri", "file:///t.src"}, {"version", 3}}},
            {"contentChanges", Json::array({{{"text", "end\n"}}})}});
  const std::vector<Json> closed =
      s.notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///t.src"}}}});
  // An empty list is what makes an editor clear its marks, so closing has to publish one rather
  // than stay silent.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0]["params"]["diagnostics"].empty());
}

}  // namespace
}  // namespace nimtor::lsp
