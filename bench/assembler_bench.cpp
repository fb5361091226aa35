// Microbenchmarks of the in-memory assembly and of its hot pieces.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "asm/mnemonics.hpp"
#include "asm/report.hpp"
#include "runtime/name_table.hpp"
#include "source/operands.hpp"
#include "source/tokenizer.hpp"

namespace nimtor {
namespace {

std::string mixedSource(int lines) {
  static constexpr std::string_view kLines[] = {
      "loop:   set_pwm 128           ; full",
      "        ld ra, 10",
      "        add rb, rc, rd",
      "        wait 0.25",
      "        ramp 0.5, -100",
      "        branch 3, loop",
      "; a comment line between statements",
      "",
      "        mux_ld_start loop",
      "        trigger w1, s2e",
  };
  std::string source;
  for (int i = 0; i < lines; ++i) {
    source += kLines[static_cast<std::size_t>(i) % std::size(kLines)];
    source += '\n';
  }
  return source;
}

// A whole assembly in memory: both passes, listing, object and binary texts.
void BM_AssembleText(benchmark::State& state) {
  const std::string source = mixedSource(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(assembleText(source));
  // Items are source lines, blank and comment lines among them, so the rate reads as lines per
  // second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_AssembleText)->Arg(1000)->Arg(100000);

void BM_Tokenizer(benchmark::State& state) {
  constexpr std::string_view kLine = "loop:   ramp ra, 1, -rb        ; slow fade, engine 2";
  for (auto _ : state) {
    // Reading uses the tokenizer up, so an iteration builds a new one and its time includes that
    // construction.
    Tokenizer tokens(kLine);
    while (auto token = tokens.next()) benchmark::DoNotOptimize(token);
  }
}
BENCHMARK(BM_Tokenizer);

void BM_ParseNumber(benchmark::State& state) {
  static constexpr std::string_view kTokens[] = {"255", "0FFh", "10101010b", "-12", "0x1Fh"};
  std::size_t i = 0;
  // The index runs on across iterations, so the time reported is an average over the five forms.
  for (auto _ : state) benchmark::DoNotOptimize(parseNumber(kTokens[i++ % std::size(kTokens)]));
}
BENCHMARK(BM_ParseNumber);

void BM_MnemonicLookup(benchmark::State& state) {
  static constexpr std::string_view kTexts[] = {"mux_map_addr", "rst", "set_pwm", "foo", "int"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(findMnemonic(kTexts[i++ % std::size(kTexts)]));
}
BENCHMARK(BM_MnemonicLookup);

void BM_LabelLookup(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  // The table keeps views: the names must outlive it, as a source does.
  std::vector<std::string> names;
  // Names go in from the highest number down: with count 100, names[0] is Label_693 and gets the
  // value 99, names[99] is Label_0 with 0. A label's value is thus its number divided by 7.
  for (int i = count - 1; i >= 0; --i) names.push_back("Label_" + std::to_string(i * 7));
  NameTable labels;
  for (int i = 0; i < count; ++i) labels.add(names[static_cast<std::size_t>(i)], count - 1 - i);
  std::vector<std::string> probes;
  // The probes are built before the timed loop and differ from the stored names in letter case.
  // 7919 shares no factor with 100 or 100000, so the steps scatter over the table: with count 100,
  // probes 1 and 2 are LABEL_133 and LABEL_266. The count must not be 0, as it is the divisor.
  for (int i = 0; i < 1024; ++i)
    probes.push_back("LABEL_" + std::to_string((i * 7919 % count) * 7));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(labels.valueOf(probes[i++ % probes.size()]));
}
BENCHMARK(BM_LabelLookup)->Arg(100)->Arg(100000);

}  // namespace
}  // namespace nimtor

BENCHMARK_MAIN();
