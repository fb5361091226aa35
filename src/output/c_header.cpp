// C header: identifiers from the file's base name, so two programs can share a firmware.
#include "output/c_header.hpp"

#include <algorithm>
#include <string>

#include "runtime/text.hpp"
#include "runtime/utf8.hpp"

namespace nimtor {

namespace {

// `name` as the stem of C identifiers: each run of characters other than ASCII letters and
// digits as one '_', none at either end, so that no name declared contains "__" or starts
// with '_' (reserved in C and C++). A stem that would start with a digit, or be empty,
// gets "nimtor" in front: "7seg" gives nimtor_7seg_program and NIMTOR_7SEG_H.
std::string identifier(std::string_view name) {
  std::string id;
  for (char c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word)
      id += c;
    else if (!id.empty() && id.back() != '_')
      id += '_';
  }
  if (!id.empty() && id.back() == '_') id.pop_back();
  if (id.empty()) return "nimtor";
  if (id.front() >= '0' && id.front() <= '9') id.insert(0, "nimtor_");
  return id;
}

std::string upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Anything that could end the comment or the line is left out of it, and the rest is
// valid UTF-8, which compilers may require of a source file.
std::string commentText(std::string_view text) {
  std::string safe = printableText(text);
  std::replace(safe.begin(), safe.end(), '*', '?');
  return safe;
}

}  // namespace

void writeCHeader(std::ostream& out, const Program& program, std::string_view name,
                  std::string_view origin) {
  const std::string id = identifier(name);
  const std::string guard = upper(id) + "_H";
  std::string text = "/* " + commentText(origin) +
                     ": the program for the KX9016 LED engines, written by nimtor. */\n"
                     "#ifndef " +
                     guard + "\n#define " + guard +
                     "\n\n#include <stdint.h>\n\n"
                     "/* Program memory, address 00 first. */\n"
                     "static const uint16_t " +
                     id + "_program[96] = {\n";
  for (std::size_t i = 0; i < program.words.size(); ++i) {
    text += i % 8 == 0 ? "    " : " ";
    text += "0x" + intToHex(program.words[i], 4) + ",";
    if (i % 8 == 7) text += "\n";
  }
  text +=
      "};\n\n/* Start address of engines 1 to 3, as the binary file gives them: 0x5F where the\n"
      "   program has no segment for the engine. */\n"
      "static const uint8_t " +
      id + "_engine_start[3] = {";
  for (std::size_t k = 0; k < kSegmentLines; ++k) {
    const std::int64_t start =
        k < program.segments.size() ? program.segments[k].address & 0xFF : kSegmentFiller;
    text += (k == 0 ? "0x" : ", 0x") + intToHex(start, 2);
  }
  text += "};\n\n/* How many engines the program starts. */\n#define " + upper(id) + "_ENGINES " +
          std::to_string(std::min(program.segments.size(), kSegmentLines)) + "\n\n#endif\n";
  out << text;
}

}  // namespace nimtor
