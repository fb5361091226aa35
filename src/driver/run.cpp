// The driver: files are created in the order object, list, binary; the source is read
// once into memory (a pipe cannot be rewound) and both passes walk that text. An output
// that is the source itself, by whatever path, is never opened for writing.
#include "driver/run.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "driver/assembly.hpp"
#include "output/program_files.hpp"
#include "runtime/background_task.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

namespace fs = std::filesystem;

void say(std::ostream& console, std::string_view line) {
  console << line << '\n' << std::flush;
}

// Memory for the source text, read straight into it: a copy through a smaller buffer, or
// zero-filling before reading, costs more than the assembly of a large source. A large
// buffer is mapped and faulted in ahead of the read, on large pages where the system
// offers them: taking its 4 KiB pages one fault at a time during the read costs more than
// the read itself.
class SourceBuffer {
 public:
  explicit SourceBuffer(std::size_t capacity) : capacity_(capacity) {
#if defined(__linux__)
    if (capacity >= kMapFrom) {
      void* mapped =
          mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped != MAP_FAILED) {
        mapped_ = true;
        bytes_ = static_cast<char*>(mapped);
#if defined(MADV_HUGEPAGE)
        madvise(mapped, capacity, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
        madvise(mapped, capacity, MADV_POPULATE_WRITE);
#endif
        return;
      }
    }
#endif
    bytes_ = new char[capacity];
  }
  ~SourceBuffer() {
#if defined(__linux__)
    if (mapped_) {
      munmap(bytes_, capacity_);
      return;
    }
#endif
    delete[] bytes_;
  }
  SourceBuffer(const SourceBuffer&) = delete;
  SourceBuffer& operator=(const SourceBuffer&) = delete;

  char* data() const {
    return bytes_;
  }
  std::size_t capacity() const {
    return capacity_;
  }

 private:
  static constexpr std::size_t kMapFrom = std::size_t{1} << 21;
  char* bytes_ = nullptr;
  std::size_t capacity_ = 0;
  bool mapped_ = false;
};

struct SourceText {
  std::unique_ptr<SourceBuffer> buffer;
  std::size_t size = 0;
  std::string_view view() const { return {buffer->data(), size}; }
};

// A source too large to be held in memory cannot be read either.
std::optional<SourceText> readSource(const fs::path& path) try {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A regular file's size is known; a pipe's is found by reading until it ends.
  const std::uintmax_t expected = fs::file_size(path, ec);
  const std::size_t initial = !ec && expected < (std::uintmax_t{1} << 40)
                                  ? static_cast<std::size_t>(expected) + 1
                                  : std::size_t{1} << 16;
  SourceText text{std::make_unique<SourceBuffer>(initial), 0};
  while (in) {
    if (text.size == text.buffer->capacity()) {
      auto larger = std::make_unique<SourceBuffer>(2 * text.size);
      std::memcpy(larger->data(), text.buffer->data(), text.size);
      text.buffer = std::move(larger);
    }
    in.read(text.buffer->data() + text.size,
            static_cast<std::streamsize>(text.buffer->capacity() - text.size));
    text.size += static_cast<std::size_t>(in.gcount());
  }
  if (in.bad()) return std::nullopt;
  return text;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

// Creates or empties `path`, unless it is the source file itself. A regular file that
// already holds `size` bytes, as many as are about to be written, is written over in
// place instead: emptying a file can make the file system wait for the writing of the
// outputs before it, for longer than the rest of a small run.
bool createOutput(std::ofstream& out, const fs::path& source, const fs::path& path,
                  std::optional<std::uintmax_t> size = std::nullopt) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::equivalent(source, path, ec)) return false;
  if (size && fs::is_regular_file(path, ec) && fs::file_size(path, ec) == *size && !ec) {
    out.open(path, std::ios::binary | std::ios::in | std::ios::out);
    if (out.is_open()) return true;
  }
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
  const std::optional<SourceText> text = readSource(source);
  if (!text) {
    say(console, "Can't open src file!");
    return kExitFileFaults;
  }
  // Emptying the outputs (a large listing left by an earlier run takes a while) goes on
  // while the sizing pass, which writes nothing, reads a large source.
  const PassPlan plan;
  std::ofstream object;
  std::ofstream list;
  bool objectCreated = false;
  bool listCreated = false;
  const auto createOutputs = [&] {
    objectCreated = createOutput(object, source, names.object);
    listCreated = objectCreated && createOutput(list, source, names.list);
  };
  std::optional<SizedSource> sized;
  if (text->size > plan.blockBytes) {
    BackgroundTask creating(createOutputs);
    sized = runSizingPass(ctx, text->view(), plan);
    creating.wait();
  } else {
    createOutputs();
  }
  if (!objectCreated) {
    say(console, "Can't create object file!");
    return kExitFileFaults;
  }
  bool fileFaults = false;
  if (!listCreated) {
    // No pass runs and no binary file is written: an empty program would be no
    // more than a guess. The object file stays empty.
    say(console, "Can't create list file!");
    if (!closeOutput(object)) say(console, "Can't write object file!");
    return kExitFileFaults;
  }

  if (!sized) sized = runSizingPass(ctx, text->view(), plan);
  ctx.list.attach(&list);
  ctx.console = &console;
  runEmittingPass(ctx, *sized, plan);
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

  std::ostringstream image;
  writeBinaryFile(ctx, image);
  const std::string bits = std::move(image).str();
  std::ofstream binary;
  if (!createOutput(binary, source, names.binary, bits.size())) {
    say(console, "Can't create binary file!");
    fileFaults = true;
  } else {
    binary.write(bits.data(), static_cast<std::streamsize>(bits.size()));
    if (!closeOutput(binary)) {
      say(console, "Can't write binary file!");
      fileFaults = true;
    }
  }
  if (fileFaults) return kExitFileFaults;
  return hasSourceFaults(ctx) ? kExitSourceFaults : kExitSuccess;
}

}  // namespace nimtor
