// Formatting moves white space only: the program assembles to the same words and
// segments, and formatting twice gives what formatting once gave. Checked over the
// bundled examples, the tests' sources and random sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "asm/analysis.hpp"
#include "lsp/features.hpp"

namespace nimtor::lsp {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and Ctrl-Z as they are in the file, and both matter to the layout. The
// stream buffer iterator does not skip white space as `>>` would. A file that cannot be opened
// gives an empty string.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The analysis passed along must be that of the same text, so each call assembles its source anew.
std::string format(const std::string& source) {
  return formatSource(source, assemble(source));
}

// The program files' view: words and segments.
void expectSameProgram(const std::string& a, const std::string& b) {
  // Both texts are assembled with the same options, so a difference can only come from the
  // formatting.
  const Analysis x = assemble(a, AssemblyOptions{false, false, false});
  const Analysis y = assemble(b, AssemblyOptions{false, false, false});
  EXPECT_EQ(x.program.words, y.program.words);
  // The loop indexes both lists by the length of the first, so unequal lengths must stop here. The
  // assertion leaves only this helper; the caller goes on with its next check.
  ASSERT_EQ(x.program.segments.size(), y.program.segments.size());
  for (std::size_t i = 0; i < x.program.segments.size(); ++i) {
    EXPECT_EQ(x.program.segments[i].name, y.program.segments[i].name);
    EXPECT_EQ(x.program.segments[i].address, y.program.segments[i].address);
  }
  EXPECT_EQ(x.errors, y.errors);
  EXPECT_EQ(x.used, y.used);
}

// The source need not be a valid program: a faulty one must keep its errors and its words just the
// same.
void checkFormatting(const std::string& source) {
  const std::string once = format(source);
  expectSameProgram(source, once);
  EXPECT_EQ(format(once), once);
}

TEST(Formatting, TheExamplesAreLaidOutAlready) {
  for (const fs::directory_entry& e : fs::directory_iterator(NIMTOR_SOURCE_DIR "/examples")) {
    if (e.path().extension() != ".src") continue;
    SCOPED_TRACE(e.path().string());
    const std::string source = fileText(e.path());
    // The examples are kept in the formatter's own layout, so a new layout rule means laying them
    // out again.
    EXPECT_EQ(format(source), source);
  }
}

TEST(Formatting, LayoutOfEachKindOfLine) {
  struct Row {
    std::string in;
    std::string out;
  };
  // Labels start at column 0, statements at 8, operands at 16 and comments at 32. Text that runs
  // past its next column is followed by a single space: `a_long_label:` takes 13 columns, so `int`
  // comes at 14. A line's own ending, LF or CR LF, is kept.
  const Row rows[] = {
      {"loop: ramp 0.5,10;x\n", "loop:   ramp    0.5, 10;x\n"},  // ";x" glued: an operand's text
      {"  ramp 0.5, 10 ; up\n", "        ramp    0.5, 10         ; up\n"},
      {"a_long_label: int\n", "a_long_label: int\n"},
      {"\t.segment   main\r\n", ".segment main\r\n"},
      {"mux_map_start a_long_table_name ; c\n",
       "        mux_map_start a_long_table_name ; c\n"},
      {"   ; a comment line stays\n", "   ; a comment line stays\n"},
      {" \t \n", "\n"},
      {"int foo ; bar\n", "        int     foo             ; bar\n"},
      {"top: ; only a comment\n", "top:                            ; only a comment\n"},
      // Columns count characters, not bytes.
      {"\xC3\xA9t\xC3\xA9: int ; \xC3\xA0\n",
       "\xC3\xA9t\xC3\xA9:    int                     ; \xC3\xA0\n"},
      {"end\x1A  ld  ra,  1\n", "        end\x1A  ld  ra,  1\n"},  // nothing after Ctrl-Z is touched
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(format(r.in), r.out);
  }
}

TEST(Formatting, KeepsTheProgramOfEveryTestSource) {
  std::vector<fs::path> sources;
  for (const char* folder : {NIMTOR_SOURCE_DIR "/tests/data", NIMTOR_SOURCE_DIR "/tests/fuzz/corpus"})
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() != ".hex" && e.path().extension() != ".lst" &&
          e.path().extension() != ".bin")
        sources.push_back(e.path());
  // Without this, folders holding no sources would let the test pass with nothing checked.
  ASSERT_FALSE(sources.empty());
  for (const fs::path& p : sources) {
    SCOPED_TRACE(p.string());
    checkFormatting(fileText(p));
  }
}

TEST(Formatting, KeepsTheProgramOfRandomSources) {
  // Pieces that matter to the layout: labels, statements, operands, separators and
  // comments in any order, line ends of both kinds.
  static constexpr std::string_view kPieces[] = {
      "a:", "b:", "loop:int", "ramp", "wait", "branch", "jne", "set_pwm", "ld", ".segment", "dw",
      "ds", "end", "trigger", "mux_map_addr", "ra", "rb", "+rc", "-rd", "0.25", "0,25", "10",
      "0x80", "0BEEFh", "111b", "a", "b", ";", "; note", ";x", " ", "  ", "\t", ",", ", ", "\r",
      "\n", "\r\n", "\x1A", "\xC3\xA9", "w1", "s23"};
  // The fixed seed gives the same 2000 sources in each run, so a failure can be repeated. Adding
  // or removing a piece changes which sources are made.
  std::mt19937 random(20261217);
  for (int n = 0; n < 2000; ++n) {
    std::string source;
    const int pieces = static_cast<int>(random() % 40);
    // Pieces are joined with nothing between them, so new tokens arise: `ra` and `10` make `ra10`,
    // and "\r" before "\n" makes one line end. With 0 to 39 pieces the source can also be empty.
    for (int i = 0; i < pieces; ++i) source += kPieces[random() % std::size(kPieces)];
    SCOPED_TRACE(source);
    checkFormatting(source);
    // The checks do not stop the loop by themselves; leaving at the first failure keeps the report
    // to one source.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace nimtor::lsp
