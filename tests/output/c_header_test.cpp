// The C header's names for any file name: valid and not reserved in C or C++, checked by
// the compilers themselves on headers for awkward names, all in one firmware.
#include "output/c_header.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

struct Row {
  std::string_view name;
  std::string_view stem;   // of prog_program and prog_engine_start
  std::string_view macro;  // of PROG_H and PROG_ENGINES
};

// Each run of other characters becomes one underscore, and underscores at either end are dropped.
// A name that then starts with a digit, or has nothing left, gets the `nimtor` prefix: "_9"
// becomes "9" and then "nimtor_9". "int" may stay, because the identifiers always add a suffix.
// The stems must differ from each other, since one firmware includes all the headers.
const Row kRows[] = {
    {"prog", "prog", "PROG"},
    {"my-show", "my_show", "MY_SHOW"},
    {"7seg", "nimtor_7seg", "NIMTOR_7SEG"},
    {"_private", "private", "PRIVATE"},
    {"__x__y__", "x_y", "X_Y"},
    {"v1.2 final", "v1_2_final", "V1_2_FINAL"},
    {"Blink", "Blink", "BLINK"},
    {"int", "int", "INT"},
    {"na\xC3\xAFve", "na_ve", "NA_VE"},
    {"caf\xE9", "caf", "CAF"},
    {"\xE2\x82\xAC", "nimtor", "NIMTOR"},
    {"_9", "nimtor_9", "NIMTOR_9"},
};

std::string header(const Row& r) {
  Program program;
  program.words[0] = 0x9D00;
  // One segment, so the header must count one engine.
  program.segments.push_back(Segment{"main", 0});
  std::ostringstream out;
  // The origin comment gets the worst of names too: a comment end, a line end, a stray byte.
  writeCHeader(out, program, r.name, std::string(r.name) + "*/\n\xFF.src");
  return out.str();
}

TEST(CHeader, NamesFromTheFileName) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    const std::string text = header(r);
    const std::string stem(r.stem);
    const std::string macro(r.macro);
    EXPECT_NE(text.find("#ifndef " + macro + "_H\n#define " + macro + "_H\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("static const uint16_t " + stem + "_program[96] = {"), std::string::npos);
    // Engine 1 starts at the segment's address 00. The two without a segment start at 5F, which is
    // 95, the last of the 96 words.
    EXPECT_NE(text.find("static const uint8_t " + stem + "_engine_start[3] = {0x00, 0x5F, 0x5F};"),
              std::string::npos);
    EXPECT_NE(text.find("#define " + macro + "_ENGINES 1\n"), std::string::npos);
    EXPECT_EQ(text.find("*/"), text.find('\n') - 2) << "the first line is not one comment";
  }
}

// The name goes into a shell command as it is, so pass plain program names only. Status 0 means
// the shell found the tool.
bool installed(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(CHeader, CompilersTakeEveryHeaderTogether) {
  TempDir dir;
  std::string firmware;
  std::string use = "0";
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const std::string file = "h" + std::to_string(i) + ".h";
    writeBytes(dir / file, header(kRows[i]));
    firmware += "#include \"" + file + "\"\n";
    // Every array and macro is used, because a macro's text is only compiled where it is expanded.
    // The leading "0" lets each term begin with a plus sign.
    use += " + " + std::string(kRows[i].stem) + "_program[0] + " + std::string(kRows[i].stem) +
           "_engine_start[0] + " + std::string(kRows[i].macro) + "_ENGINES";
  }
  firmware += "int main(void) { return " + use + "; }\n";
  writeBytes(dir / "firmware.c", firmware);
  const std::vector<std::string> strict = {"-Wall", "-Wextra", "-pedantic", "-Werror"};
  struct Compiler {
    std::string program;
    std::vector<std::string> options;
  };
  // Only clang says when a name is reserved.
  const Compiler kCompilers[] = {
      {"gcc", {"-std=c99"}},
      {"g++", {"-x", "c++", "-std=c++17"}},
      {"clang", {"-std=c11", "-Wreserved-identifier"}},
      {"clang++", {"-x", "c++", "-std=c++20", "-Wreserved-identifier"}},
  };
  int ran = 0;
  for (const Compiler& c : kCompilers) {
    if (!installed(c.program)) continue;
    SCOPED_TRACE(c.program);
    ++ran;
    // The options go before the file name, since `-x c++` applies only to the inputs after it.
    std::vector<std::string> args = c.options;
    args.insert(args.end(), strict.begin(), strict.end());
    args.insert(args.end(), {"-c", "firmware.c", "-o", "firmware.o"});
    // Runs inside the folder so that the relative names of the source, headers and object file are
    // found there.
    const ProcessResult r = runIn(dir.path(), c.program, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  // With no compiler nothing was checked, so the test reports a skip instead of a pass.
  if (ran == 0) GTEST_SKIP() << "no C compiler installed";
}

}  // namespace
}  // namespace nimtor::test
