// The driver. Per source, files are created in the order object, list, binary (then the
// C header); the source is read once into memory (a pipe cannot be rewound) and both
// passes walk that text. An output that is the source itself, by whatever path, is never
// opened for writing. Only the exact option words below are options: any other argument
// is a source path, as is every argument after "--".
#include "driver/run.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "asm/report.hpp"
#include "driver/input_file.hpp"
#include "output/c_header.hpp"
#include "output/program_files.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBanner = "KX9016 Glimra compiler v.0.8";
constexpr std::string_view kStandardInput = "-";

constexpr std::string_view kUsage =
    "Usage: nimtor [options] SOURCE...\n"
    "Assembles engine programs for the KX9016 LED engines: SOURCE gives the object file\n"
    "SOURCE.hex, the listing SOURCE.lst and the binary file SOURCE.bin beside it.\n"
    "\n"
    "  -o BASE            write BASE.hex, BASE.lst and BASE.bin (one source only)\n"
    "  -                  read the source from standard input (needs -o)\n"
    "  -q                 no banner and no summary on the console\n"
    "  -w                 no warnings\n"
    "  --diagnostics=gnu  errors on standard error as FILE:LINE:COLUMN: error: ..., with\n"
    "                     the source line, a caret and what the short message leaves out\n"
    "  --json             one JSON document on standard output instead of the console lines\n"
    "                     (one source only)\n"
    "  --emit=c           also write BASE.h: the program as a C array for the firmware\n"
    "  --                 every argument after this one is a source path\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Warnings go to standard error. Exit status: 0 success; 1 errors in a source or a\n"
    "program over 96 words; 2 a bad command line, or a file that could not be read or\n"
    "written (the worst of all sources).\n";

struct Options {
  std::vector<std::string> sources;
  std::optional<std::string> base;  // -o
  bool quiet = false;
  bool warnings = true;
  bool gnu = false;
  bool json = false;
  bool emitC = false;
};

void say(std::ostream& console, std::string_view line) {
  console << line << '\n' << std::flush;
}

int usageFault(std::ostream& errors, std::string_view message) {
  errors << "nimtor: " << message << "\n"
         << kUsage.substr(0, kUsage.find('\n') + 1) << "Try nimtor --help.\n"
         << std::flush;
  return kExitFileFaults;
}

// Creates or empties `path`, unless it is the source file itself.
bool createOutput(std::ofstream& out, const std::optional<fs::path>& source, const fs::path& path) {
  std::error_code ec;
  if (source && fs::exists(path, ec) && fs::equivalent(*source, path, ec)) return false;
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

// Writes a whole file from `text`; the console line of a fault, if any.
std::optional<std::string> writeWholeFile(const std::optional<fs::path>& source,
                                          const std::string& name, const std::string& text,
                                          std::string_view what) {
  std::ofstream out;
  if (!createOutput(out, source, name)) return "Can't create " + std::string(what) + " file!";
  out << text;
  if (!closeOutput(out)) return "Can't write " + std::string(what) + " file!";
  return std::nullopt;
}

// Assembles one source as a run of its own would; returns its exit status.
int assembleSource(const std::string& sourceName, const Options& options, std::istream& input,
                   std::ostream& console, std::ostream& errors) {
  // In JSON mode standard output carries the document alone; file faults go to errors.
  std::ostringstream discarded;
  std::ostream& lines = options.json ? discarded : console;
  const bool fromInput = sourceName == kStandardInput;
  // Every output is BASE.ext: the -o name, or the source's name without its extension.
  const std::string base = options.base.value_or(changeFileExt(sourceName, ""));
  const std::string objectName = base + ".hex";
  if (!options.quiet) {
    say(lines, kBanner);
    say(lines, "source file " + sourceName);
    say(lines, "output code file " + objectName);
  }
  const std::optional<fs::path> source =
      fromInput ? std::nullopt : std::optional<fs::path>(sourceName);
  const InputFile text =
      fromInput ? readInputStream(input, kLargestSource) : readInputFile(*source, kLargestSource);
  const auto fileFault = [&](std::string_view message) {
    say(lines, message);
    if (options.json) errors << "nimtor: " << sourceName << ": " << message << '\n' << std::flush;
  };
  if (text.fault != ReadFault::None) {
    fileFault("Can't open src file!");
    if (text.fault == ReadFault::TooLarge)
      errors << "nimtor: " << sourceName << ": longer than 1 GiB, not read\n" << std::flush;
    return kExitFileFaults;
  }
  std::ofstream object;
  if (!createOutput(object, source, objectName)) {
    fileFault("Can't create object file!");
    return kExitFileFaults;
  }
  std::ofstream list;
  if (!createOutput(list, source, base + ".lst")) {
    // No pass runs and no binary file is written: an empty program would be no more
    // than a guess. The object file stays empty.
    fileFault("Can't create list file!");
    if (!closeOutput(object)) fileFault("Can't write object file!");
    return kExitFileFaults;
  }

  AssemblerContext ctx;
  ctx.explain = options.gnu || options.json;
  ctx.wantWarnings = options.warnings || options.json;
  ListingWriter listing(list);
  ConsoleReport report(lines, !options.gnu, !options.quiet);
  const std::string diagnosticName = fromInput ? "<stdin>" : sourceName;
  DiagnosticPrinter printer(errors, diagnosticName, options.warnings && !options.json,
                            options.gnu && !options.json);
  JsonReport json;
  Sinks sinks{&listing, &report, &printer};
  if (options.json) sinks.add(json);
  runPasses(ctx, text.bytes, sinks);
  listing.finish(ctx);
  report.finish(ctx);
  const Program program = programOf(ctx);
  writeObjectFile(object, program);
  bool fileFaults = false;
  if (!closeOutput(list)) {
    fileFault("Can't write list file!");
    fileFaults = true;
  }
  if (!closeOutput(object)) {
    fileFault("Can't write object file!");
    fileFaults = true;
  }
  std::ostringstream bits;
  writeBinaryFile(bits, program);
  std::optional<std::string> fault = writeWholeFile(source, base + ".bin", bits.str(), "binary");
  if (!fault && options.emitC) {
    std::ostringstream header;
    writeCHeader(header, program, fs::path(base).filename().string(), diagnosticName);
    fault = writeWholeFile(source, base + ".h", header.str(), "header");
  }
  if (fault) {
    fileFault(*fault);
    fileFaults = true;
  }
  if (options.json) json.write(console, ctx, diagnosticName);
  if (fileFaults) return kExitFileFaults;
  return hasSourceFaults(ctx) ? kExitSourceFaults : kExitSuccess;
}

}  // namespace

int runCommandLine(std::span<const char* const> args, std::istream& input, std::ostream& console,
                   std::ostream& errors) {
  Options options;
  bool optionsEnd = false;
  for (std::size_t i = 1; i < args.size() && args[i] != nullptr; ++i) {
    const std::string arg = args[i];
    if (optionsEnd || arg == kStandardInput || arg.empty() || arg.front() != '-') {
      options.sources.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-h" || arg == "--help") {
      console << kUsage << std::flush;
      return kExitSuccess;
    } else if (arg == "-V" || arg == "--version") {
      console << "nimtor " NIMTOR_VERSION "\n" << std::flush;
      return kExitSuccess;
    } else if (arg == "-o") {
      if (i + 1 == args.size() || args[i + 1] == nullptr)
        return usageFault(errors, "-o needs a base name");
      if (options.base) return usageFault(errors, "-o given twice");
      options.base = args[++i];
    } else if (arg == "-q") {
      options.quiet = true;
    } else if (arg == "-w") {
      options.warnings = false;
    } else if (arg == "--diagnostics=gnu") {
      options.gnu = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--emit=c") {
      options.emitC = true;
    } else {
      // Not an option word: a path, as it always was, when such a file exists.
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(arg, ec)))
        return usageFault(errors, "unknown option " + arg);
      options.sources.push_back(arg);
    }
  }
  if (options.sources.empty()) {
    say(console, "filename not found");
    return kExitFileFaults;
  }
  if (std::count(options.sources.begin(), options.sources.end(), kStandardInput) > 1)
    return usageFault(errors, "standard input can be read once");
  if (options.base && options.sources.size() > 1) return usageFault(errors, "-o takes one source");
  if (options.json && options.sources.size() > 1)
    return usageFault(errors, "--json takes one source");
  const bool stdinSource = std::find(options.sources.begin(), options.sources.end(),
                                     kStandardInput) != options.sources.end();
  if (stdinSource && !options.base)
    return usageFault(errors, "a source read from standard input needs -o BASE");
  int status = kExitSuccess;
  for (const std::string& source : options.sources)
    status = std::max(status, assembleSource(source, options, input, console, errors));
  return status;
}

}  // namespace nimtor
