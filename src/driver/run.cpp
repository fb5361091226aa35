// The driver: files are created in the order object, list, binary; the source is read
// once into memory (a pipe cannot be rewound) and both passes walk that text. An output
// that is the source itself, by whatever path, is never opened for writing.
#include "driver/run.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "asm/report.hpp"
#include "driver/input_file.hpp"
#include "output/program_files.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBanner = "KX9016 Glimra compiler v.0.8";

void say(std::ostream& console, std::string_view line) {
  console << line << '\n' << std::flush;
}

// Creates or empties `path`, unless it is the source file itself.
bool createOutput(std::ofstream& out, const fs::path& source, const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::equivalent(source, path, ec)) return false;
  out.open(path, std::ios::binary | std::ios::trunc);
  return out.is_open();
}

// Flushes and closes; false when anything written to the file was lost.
bool closeOutput(std::ofstream& out) {
  out.flush();
  const bool written = !out.fail();
  out.close();
  return written && !out.fail();
}

}  // namespace

int runCommandLine(std::span<const char* const> args, std::ostream& console, std::ostream& errors) {
  if (args.size() < 2 || args[1] == nullptr) {
    say(console, "filename not found");
    return kExitFileFaults;
  }
  const std::string sourceName = args[1];
  say(console, kBanner);
  say(console, "source file " + sourceName);
  const std::string objectName = changeFileExt(sourceName, ".hex");
  say(console, "output code file " + objectName);

  const fs::path source(sourceName);
  const InputFile text = readInputFile(source, kLargestSource);
  if (text.fault != ReadFault::None) {
    say(console, "Can't open src file!");
    if (text.fault == ReadFault::TooLarge)
      errors << "nimtor: " << sourceName << ": longer than 1 GiB, not read\n" << std::flush;
    return kExitFileFaults;
  }
  std::ofstream object;
  if (!createOutput(object, source, objectName)) {
    say(console, "Can't create object file!");
    return kExitFileFaults;
  }
  std::ofstream list;
  if (!createOutput(list, source, changeFileExt(sourceName, ".lst"))) {
    // No pass runs and no binary file is written: an empty program would be no more
    // than a guess. The object file stays empty.
    say(console, "Can't create list file!");
    if (!closeOutput(object)) say(console, "Can't write object file!");
    return kExitFileFaults;
  }

  AssemblerContext ctx;
  ListingReport report(list, console);
  runPasses(ctx, text.bytes, report);
  report.finish(ctx);
  const Program program = programOf(ctx);
  writeObjectFile(object, program);
  bool fileFaults = false;
  if (!closeOutput(list)) {
    say(console, "Can't write list file!");
    fileFaults = true;
  }
  if (!closeOutput(object)) {
    say(console, "Can't write object file!");
    fileFaults = true;
  }

  std::ostringstream bits;
  writeBinaryFile(bits, program);
  std::ofstream binary;
  if (!createOutput(binary, source, changeFileExt(sourceName, ".bin"))) {
    say(console, "Can't create binary file!");
    fileFaults = true;
  } else {
    binary << bits.str();
    if (!closeOutput(binary)) {
      say(console, "Can't write binary file!");
      fileFaults = true;
    }
  }
  if (fileFaults) return kExitFileFaults;
  return hasSourceFaults(ctx) ? kExitSourceFaults : kExitSuccess;
}

}  // namespace nimtor
