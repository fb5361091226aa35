// Inputs the fuzz targets found faulty, kept as regression cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "compose/composer.hpp"
#include "source/operands.hpp"
#include "support/assembly.hpp"

namespace nimtor {
namespace {

// A time too small for a float, followed by a second point and an exponent: the number
// ends at the second point, so the exponent after it must not turn zero into infinity.
TEST(FuzzFindings, SecondPointEndsATimeBeforeAnExponent) {
  const std::string tiny = "0." + std::string(47, '0') + "1";  // 1e-48
  struct Row {
    std::string token;
    float value;
  };
  const Row kRows[] = {
      {tiny + ".e93", 0.0f},
      {tiny + ".5e93", 0.0f},
      {"-" + tiny + ".e93", -0.0f},
      {tiny + "e50", 100.0f},  // a real exponent still counts
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.token);
    const std::optional<ParsedTime> t = parseTime(r.token);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->seconds, r.value);
  }
  const Assembly a = assembleText("wait " + tiny + ".e93\n");
  EXPECT_EQ(a.errorCount, 0);
  EXPECT_EQ(test::listingRow(a, 1), "  1 00 0000    wait " + tiny + ".e93");
}


// Six blocks, five repeating every 1.5 s and one every 2.5 s: engines that share outputs of
// both play 7.5 s in one loop. Fitting each pulse of that loop anew took 37 s under the
// sanitizers on a busy machine; runs of one shape are now fitted once. It still composes,
// every output on an engine.
TEST(FuzzFindings, BlocksOfTwoPeriodsCompose) {
  std::ifstream in(NIMTOR_SOURCE_DIR "/tests/fuzz/corpus/compose/two-periods", std::ios::binary);
  const std::string input(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(input.size(), 2u);
  compose::ComposeOptions options;
  options.tolerance = input[0] % 6;
  const compose::Composition c = compose::compose(std::string_view(input).substr(2), options);
  ASSERT_TRUE(c.errors.empty()) << c.errors.front().message;
  compose::Outputs driven = 0;
  for (const compose::EngineReport& e : c.engines) driven |= e.outputs;
  EXPECT_EQ(driven, 0b111111);
  EXPECT_LE(c.words, 96);
}

}  // namespace
}  // namespace nimtor
