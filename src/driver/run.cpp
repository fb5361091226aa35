// The driver: files are created in the order object, list, binary; the source is read
// once into memory (a pipe cannot be rewound) and both passes walk that text. An output
// that is the source itself, by whatever path, is never opened for writing.
#include "driver/run.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "driver/assembly.hpp"
#include "output/program_files.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

namespace fs = std::filesystem;

void say(std::ostream& console, std::string_view line) { console << line << '\n' << std::flush; }

std::optional<std::string> readSource(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  if (const auto size = fs::file_size(path, ec); !ec) text.reserve(size);
  constexpr std::size_t kChunk = 1 << 20;
  std::string chunk(kChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return text;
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

struct OutputNames {
  std::string object;
  std::string list;
  std::string binary;
};

}  // namespace

int runCommandLine(std::span<const char* const> args, std::ostream& console) {
  AssemblerContext ctx;
  initAssembler(ctx);
  if (args.size() < 2 || args[1] == nullptr) {
    say(console, "filename not found");
    return kExitFileFaults;
  }
  const std::string sourceName = args[1];
  say(console, kBanner);
  say(console, "source file " + sourceName);
  const OutputNames names{ChangeFileExt(sourceName, ".hex"), ChangeFileExt(sourceName, ".lst"),
                          ChangeFileExt(sourceName, ".bin")};
  say(console, "output code file " + names.object);

  const fs::path source(sourceName);
  const std::optional<std::string> text = readSource(source);
  if (!text) {
    say(console, "Can't open src file!");
    return kExitFileFaults;
  }
  std::ofstream object;
  if (!createOutput(object, source, names.object)) {
    say(console, "Can't create object file!");
    return kExitFileFaults;
  }
  bool fileFaults = false;
  std::ofstream list;
  if (!createOutput(list, source, names.list)) {
    // No pass runs and no binary file is written: an empty program would be no
    // more than a guess. The object file stays empty.
    say(console, "Can't create list file!");
    if (!closeOutput(object)) say(console, "Can't write object file!");
    return kExitFileFaults;
  }

  ctx.list.attach(&list);
  ctx.console = &console;
  runPasses(ctx, *text);
  finishRun(ctx, console);
  ctx.list.attach(nullptr);
  writeObjectFile(ctx, object);
  if (!closeOutput(list)) {
    say(console, "Can't write list file!");
    fileFaults = true;
  }
  if (!closeOutput(object)) {
    say(console, "Can't write object file!");
    fileFaults = true;
  }

  std::ofstream binary;
  if (!createOutput(binary, source, names.binary)) {
    say(console, "Can't create binary file!");
    fileFaults = true;
  } else {
    writeBinaryFile(ctx, binary);
    if (!closeOutput(binary)) {
      say(console, "Can't write binary file!");
      fileFaults = true;
    }
  }
  if (fileFaults) return kExitFileFaults;
  return hasSourceFaults(ctx) ? kExitSourceFaults : kExitSuccess;
}

}  // namespace nimtor
