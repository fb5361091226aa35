// The light panel's calls against the real nimtor-compose: the page must compose the
// same source and say the same things; and the light's target rows, worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "api/c_api.h"
#include "api/compose_api.hpp"
#include "runtime/json.hpp"
#include "support/api_block.hpp"
#include "support/process.hpp"

namespace nimtor {
namespace {

namespace fs = std::filesystem;

using test::partsOf;

constexpr std::string_view kLong =
    "leds 1\n0 0\n0.5 255\n1 0\n1.5 200\n2 0\n2.5 150\n3 0\n3.5 100\n4 0\n4.5 50\n5 0\n";

// The examples, a light with faults on several lines, one that needs four engines (a fault
// with a place found only by composing), one that fits no program, and a levels file.
TEST(ComposeLight, SaysWhatNimtorComposeSays) {
  struct Row {
    std::string name;
    std::string text;
    int tolerance;  // below 0: the default
  };
  std::vector<Row> rows;
  for (const char* name : {"heartbeat.light", "sunrise.light"})
    rows.push_back({name, test::readBytes(fs::path(NIMTOR_SOURCE_DIR) / "examples" / name), -1});
  rows.push_back({"faults.light", "leds 1 x\n0 0\n0.5 300\nrepeat 0\nflash 1 2\n", -1});
  rows.push_back({"four.light",
                  "leds 1\n0 10\nleds 2\n0 60\nleds 3\n0 110\nleds 4\n0 160\n", -1});
  rows.push_back({"long.light", std::string(kLong), 0});
  // A levels file, told apart by its first line, as the program tells it.
  rows.push_back({"run.csv",
                  "tick,led1,led2,led3,led4,led5,led6,led7,led8,led9,aux\n0,0,0,0,0,0,0,0,0,0,0\n"
                  "100,40,0,0,0,0,0,0,0,0,0\n300,0,0,0,0,0,0,0,0,0,7\n",
                  -1});
  rows.push_back({"loose.light", std::string(kLong), 40});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir dir;
    test::writeBytes(dir / row.name, row.text);
    std::vector<std::string> args = {"-o", "-", row.name};
    if (row.tolerance >= 0) args.insert(args.begin(), {"--tolerance", std::to_string(row.tolerance)});
    const test::ProcessResult printed = test::runIn(dir.path(), NIMTOR_COMPOSE_BINARY, args);
    args.erase(args.end() - 3, args.end() - 1);  // no -o -
    args.insert(args.begin(), "--json");
    const test::ProcessResult json = test::runIn(dir.path(), NIMTOR_COMPOSE_BINARY, args);

    const std::vector<std::string> parts = partsOf(
        nimtor_compose(row.text.data(), row.text.size(), row.name.data(), row.name.size(), row.tolerance));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], printed.out);
    EXPECT_EQ(parts[1], json.out);
    EXPECT_EQ(parts[2], printed.err);
    EXPECT_EQ(parts[0].empty(), printed.status != 0);
  }
}

// Each fault's place, and the word the page underlines there.
TEST(ReadLight, FaultsWithTheirWords) {
  const std::string text = "leds 1 x\n0 0\n0.5 300 ; too bright\nrepeat 0\n\tflash, 1 2\n0.6 9 extra\n";
  const api::LightReading r = api::readLight(text, "f.light", 2048, 100, 1000);
  const Json errors = Json::parse(r.json)["errors"];
  struct Fault {
    std::int64_t line;
    std::size_t column, length;
    std::string_view message;
  };
  const std::vector<Fault> expected = {
      {1, 8, 1, "unknown output \"x\": outputs are 1 to 9 and aux"},
      {3, 5, 3, "level 300 out of range: 0 to 255"},
      {4, 8, 1, "repeat 0 out of range: 1 to 65536 plays, or forever"},
      {5, 2, 5, "unknown word \"flash\""},
      {6, 7, 5, "unknown word \"extra\": a keyframe is a time and a level"},
  };
  ASSERT_EQ(errors.size(), expected.size()) << r.json;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors[i]["line"], expected[i].line);
    EXPECT_EQ(errors[i]["column"], expected[i].column);
    EXPECT_EQ(errors[i]["length"], expected[i].length);
    EXPECT_EQ(errors[i]["message"], expected[i].message);
  }
  EXPECT_TRUE(r.ticks.empty());

  test::TempDir dir;
  test::writeBytes(dir / "f.light", text);
  const std::string printed = test::runIn(dir.path(), NIMTOR_COMPOSE_BINARY, {"f.light"}).err;
  EXPECT_EQ(Json::parse(r.json)["errorText"], printed);
  EXPECT_EQ(Json::parse(r.json)["errorCount"], 5);

  // The first faults only, and how many there are.
  const Json first = Json::parse(api::readLight(text, "f.light", 2048, 100, 2).json);
  EXPECT_EQ(first["errors"].size(), 2u);
  EXPECT_EQ(first["errors"][1]["line"], 3);
  EXPECT_EQ(first["errorCount"], 5);
  EXPECT_EQ(first["errorText"], printed.substr(0, printed.find("f.light:4:")));
}

// LED 1 a square wave for ever (200 from 0, 0 from 0.25 s, period 0.5 s), aux 50 from the
// start, and LED 2 a line from 0 to 10 over 0.5 s played once: its level n from the first
// tick at or after (n - 0.5) * 102.4 (a half rounds up).
TEST(ReadLight, TargetRows) {
  const std::string text =
      "leds 1\nrepeat forever\n0 0\n0 200\n0.25 200\n0.25 0\n0.5 0\n"
      "leds aux\n0 50\n"
      "leds 2\n0 0\n0.5 10\n";
  const api::LightReading r = api::readLight(text, "t.light", 1100, 1000, 1000);
  const Json json = Json::parse(r.json);
  EXPECT_EQ(json["outputs"], Json::parse("[0,1,9]"));
  EXPECT_EQ(json["cutAt"], nullptr);
  EXPECT_EQ(json["errors"], Json::array());
  const std::vector<std::int64_t> ticks = {0, 52, 154, 256, 359, 461, 512, 564, 666, 768, 871, 973, 1024};
  const std::vector<int> led1 = {200, 200, 200, 200, 200, 200, 0, 0, 0, 0, 0, 0, 200};
  const std::vector<int> led2 = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10};
  EXPECT_EQ(r.ticks, ticks);
  ASSERT_EQ(r.levels.size(), ticks.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    SCOPED_TRACE(ticks[i]);
    const sim::Levels row = {static_cast<std::uint8_t>(led1[i]), static_cast<std::uint8_t>(led2[i]), 0, 0, 0, 0, 0, 0, 0, 50};
    EXPECT_EQ(r.levels[i], row);
  }
  // The rows stop at the limit, and say where the first one left out starts.
  const api::LightReading cut = api::readLight(text, "t.light", 1100, 6, 1000);
  EXPECT_EQ(cut.ticks, std::vector<std::int64_t>(ticks.begin(), ticks.begin() + 6));
  EXPECT_EQ(Json::parse(cut.json)["cutAt"], 512);
}

TEST(CApi, LightHandsOverTheRows) {
  const std::string text = "leds 3\nrepeat 2\n0 0\n0 90\n0.5 90\n0.5 0\n1 0\n";
  const std::vector<std::string> parts = partsOf(nimtor_light(text.data(), text.size(), "a.light", 7, 1e12, 100, 1000));
  ASSERT_EQ(parts.size(), 3u);
  const api::LightReading r = api::readLight(text, "a.light", 2048 * 2 + 10, 100, 1000);
  EXPECT_EQ(parts[0], r.json);
  // Played twice, then the last keyframe's level for ever.
  const std::vector<double> ticks = {0, 1024, 2048, 3072};
  ASSERT_EQ(parts[1].size(), ticks.size() * sizeof(double));
  EXPECT_EQ(std::memcmp(parts[1].data(), ticks.data(), parts[1].size()), 0);
  ASSERT_EQ(parts[2].size(), ticks.size() * 10);
  for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(parts[2][i * 10 + 2], i % 2 == 0 ? 90 : 0) << i;
  // An until that is no tick reads as none.
  const std::vector<std::string> none = partsOf(nimtor_light(text.data(), text.size(), "a.light", 7, -1, 100, 1000));
  EXPECT_EQ(none[1].size(), sizeof(double));
}

}  // namespace
}  // namespace nimtor
