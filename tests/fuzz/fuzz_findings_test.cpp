// Inputs the fuzz targets found faulty, kept as regression cases.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace nimtor
