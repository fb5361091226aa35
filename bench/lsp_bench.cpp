// The language server's answer to an edit: a one-character change to an open document,
// through the server's message handling, up to the diagnostics it publishes. A program of
// 96 words with labels, times and comments, and a source of 10 000 lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lsp/server.hpp"

namespace nimtor {
namespace {

// A full program: 96 words, a label every fourth line, a comment on every line.
std::string program(int lines) {
  static const char* const kStatements[] = {"ramp    0.125, 255", "ramp    1.5, -200",
                                            "wait    0.3", "set_pwm 40", "ld      ra, 24",
                                            "mux_map_next", "branch  3, l0", "add     ra, 6"};
  std::string text = ".segment main\n";
  for (int i = 0; i < lines; ++i) {
    std::string line = i % 4 == 0 ? "l" + std::to_string(i) + ":" : "";
    line.resize(8, ' ');
    line += kStatements[i % 8];
    line.resize(32, ' ');
    text += line + "; step " + std::to_string(i) + "\n";
  }
  return text;
}

void editLoop(benchmark::State& state, const std::string& text) {
  lsp::Server server("bench");
  std::vector<std::string> out;
  server.receive(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", out);
  server.receive(Json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/didOpen"},
                      {"params", {{"textDocument", {{"uri", "file:///b.src"}, {"version", 1}, {"text", text}}}}}}
                     .dump(),
                 out);
  int version = 1;
  for (auto _ : state) {
    out.clear();
    // Line 3's set_pwm 40 becomes 41 and back, as a user types over a digit.
    const std::string digit = version % 2 == 0 ? "0" : "1";
    const Json change = {
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", "file:///b.src"}, {"version", ++version}}},
          {"contentChanges",
           Json::array({{{"range", {{"start", {{"line", 4}, {"character", 17}}},
                                    {"end", {{"line", 4}, {"character", 18}}}}},
                         {"text", digit}}})}}}};
    server.receive(change.dump(), out);
    if (out.size() != 1) state.SkipWithError("no diagnostics published");
    benchmark::DoNotOptimize(out);
  }
}

void BM_EditA96WordProgram(benchmark::State& state) {
  editLoop(state, program(95));
}
BENCHMARK(BM_EditA96WordProgram)->Unit(benchmark::kMillisecond);

void BM_EditA10000LineSource(benchmark::State& state) {
  editLoop(state, program(9999));
}
BENCHMARK(BM_EditA10000LineSource)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimtor

BENCHMARK_MAIN();
