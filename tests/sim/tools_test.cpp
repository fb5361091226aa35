// What the tools people already have make of nimtor-sim's files, for a source whose name
// is not UTF-8 and holds a line end and markup: an XML parser and an SVG renderer read the
// picture, and GTKWave's converter reads the value change dump as it was meant. A tool
// that is not installed skips its case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

constexpr std::string_view kName = "caf\xE9\n<&>.src";

bool installed(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// A run of the sync example, three engines with triggers, under the awkward name.
ProcessResult simulate(const TempDir& dir, const std::vector<std::string>& outputs) {
  fs::copy_file(fs::path(NIMTOR_SOURCE_DIR) / "examples/sync.src", dir / kName);
  std::vector<std::string> args = outputs;
  args.insert(args.end(), {"--seconds", "3", std::string(kName)});
  return runIn(dir.path(), NIMTOR_SIM_BINARY, args);
}

TEST(RealTools, PictureOfAnyFileNameIsValidSvg) {
  if (!installed("xmllint") || !installed("rsvg-convert"))
    GTEST_SKIP() << "needs xmllint and rsvg-convert";
  TempDir dir;
  const ProcessResult run = simulate(dir, {"--svg", "run.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  const ProcessResult xml = runIn(dir.path(), "xmllint", {"--noout", "run.svg"});
  EXPECT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(xml.err, "");
  const ProcessResult png = runIn(dir.path(), "rsvg-convert", {"-o", "run.png", "run.svg"});
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(readBytes(dir / "run.png").substr(1, 3), "PNG");
}

// A value change: when, which signal by its full name, and the value (-1 unknown).
using Change = std::tuple<std::int64_t, std::string, std::int64_t>;

// The changes of a dump in time order, each time's changes sorted: the reader may list
// the variables in an order of its own and name them by other identifiers.
std::vector<Change> changes(const std::string& vcd) {
  std::istringstream in(vcd);
  std::map<std::string, std::string> names;
  std::vector<std::string> scopes;
  std::vector<Change> all;
  std::int64_t time = 0;
  bool definitions = true;
  for (std::string word; in >> word;) {
    if (definitions) {
      if (word == "$scope") {
        std::string kind, name;
        in >> kind >> name;
        scopes.push_back(name);
      } else if (word == "$upscope") {
        if (!scopes.empty()) scopes.pop_back();
      } else if (word == "$var") {
        std::string kind, width, id, name;
        in >> kind >> width >> id >> name;
        std::string path;
        for (const std::string& s : scopes) path += s + ".";
        names[id] = path + name;
      } else if (word == "$enddefinitions") {
        definitions = false;
      }
    } else if (word[0] == '#') {
      time = std::stoll(word.substr(1));
    } else if (word[0] == 'b') {
      std::string id;
      in >> id;
      const std::string bits = word.substr(1);
      const bool known = bits.find_first_not_of("01") == std::string::npos;
      all.emplace_back(time, names.count(id) ? names[id] : "?" + id,
                       known ? std::stoll(bits, nullptr, 2) : -1);
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Change& a, const Change& b) {
    return std::get<0>(a) < std::get<0>(b);
  });
  for (auto from = all.begin(); from != all.end();) {
    auto to = std::find_if(from, all.end(),
                           [&](const Change& c) { return std::get<0>(c) != std::get<0>(*from); });
    std::sort(from, to);
    from = to;
  }
  return all;
}

TEST(RealTools, WaveformConverterReadsTheDump) {
  if (!installed("vcd2fst") || !installed("fst2vcd")) GTEST_SKIP() << "needs vcd2fst and fst2vcd";
  TempDir dir;
  const ProcessResult run = simulate(dir, {"--vcd", "run.vcd"});
  ASSERT_EQ(run.status, 0) << run.err;
  const ProcessResult convert = runIn(dir.path(), "vcd2fst", {"run.vcd", "run.fst"});
  ASSERT_EQ(convert.status, 0) << convert.err;
  const ProcessResult back = runIn(dir.path(), "fst2vcd", {"run.fst"});
  ASSERT_EQ(back.status, 0) << back.err;
  const std::vector<Change> written = changes(readBytes(dir / "run.vcd"));
  // Every signal at tick 0, and the engines' program counters moving after it.
  ASSERT_GT(written.size(), 30u);
  EXPECT_EQ(std::get<1>(written.front()), "kx9016.aux");
  EXPECT_EQ(changes(back.out), written);
}

}  // namespace
}  // namespace nimtor::test
