// The driver. Per source, files are created in the order object, list, binary (then the
// C header); the source is read once into memory (a pipe cannot be rewound) and both
// passes walk that text. Before any file is created every output name is checked against
// the sources and the other outputs, links followed: when one would be written over
// another, none is. Only the exact option words below are options: any other argument is
// a source path, as is every argument after "--".
#include "driver/run.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/input_file.hpp"
#include "driver/paths.hpp"
#include "driver/source_report.hpp"
#include "driver/usage.hpp"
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
    "BASE.hex, the listing BASE.lst and the binary file BASE.bin beside it, BASE being\n"
    "SOURCE without its extension (prog.src gives prog.hex, not prog.src.hex).\n"
    "\n"
    "  -o BASE            write BASE.hex, BASE.lst and BASE.bin (one source only)\n"
    "  -                  read the source from standard input (needs -o)\n"
    "  -q                 no banner and no summary on the console\n"
    "  -w                 no warnings\n"
    "  -Werror, --warnings-as-errors\n"
    "                     warnings fail the run as errors do (exit status 1)\n"
    "  --diagnostics=gnu  errors on standard error as FILE:LINE:COLUMN: error: ..., with\n"
    "                     the source line, a caret and what the short message leaves out\n"
    "  --json             one JSON document on standard output instead of the console lines\n"
    "                     (one source only)\n"
    "  --emit=c           also write BASE.h: the program as a C array for the firmware\n"
    "  --                 every argument after this one is a source path\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Warnings go to standard error, and so does the reason a file failed. No output is\n"
    "written over a source or another output: then none is written. Exit status: 0\n"
    "success; 1 errors in a source or a program over 96 words; 2 a bad command line, or a\n"
    "file that could not be read or written (the worst of all sources).\n";

struct Options {
  std::vector<std::string> sources;
  // Where each source path leads, links followed, to find one that an output would write
  // over before it is read; looked up, not compared pairwise, as a run may name thousands.
  std::map<fs::path, std::string> sourcePlaces;
  std::optional<std::string> base;  // -o
  bool quiet = false;
  bool warnings = true;
  bool warningsAsErrors = false;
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

// An output file of a run, in the order the run creates them.
struct Output {
  std::string name;
  std::string_view what;  // as the console names it: "object", "list", ...
};

// An output that would be written over a source or an earlier output, and why.
struct Clash {
  std::size_t output;  // index into the outputs
  std::string reason;
};

std::optional<Clash> findClash(const std::vector<Output>& outputs, const std::string& source,
                               const Options& options) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& name = outputs[i].name;
    // Any kind of file counts here, a pipe too: a source is never written to. Another
    // source is one too, as a later one must not be written over before it is read.
    if (source != kStandardInput && sameFile(source, name)) {
      return Clash{i, name == source
                          ? "is the source; no file written"
                          : "the same file as the source " + source + "; no file written"};
    }
    if (const auto other = options.sourcePlaces.find(followLinks(name));
        other != options.sourcePlaces.end()) {
      return Clash{i, (other->second == name ? std::string("is a source of this run")
                                             : "the same file as the source " + other->second) +
                          "; no file written"};
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (sameRegularFile(outputs[j].name, name))
        return Clash{i, "the same file as " + outputs[j].name + "; no file written"};
    }
  }
  return std::nullopt;
}

// Creates or empties `path`; the system's reason when it cannot.
std::error_code createOutput(std::ofstream& out, const fs::path& path) {
  errno = 0;
  out.open(path, std::ios::binary | std::ios::trunc);
  return out.is_open() ? std::error_code() : lastSystemError();
}

// Flushes and closes; the reason when anything written to the file was lost.
std::error_code closeOutput(std::ofstream& out) {
  out.flush();
  bool written = !out.fail();
  std::error_code reason = written ? std::error_code() : lastSystemError();
  errno = 0;
  out.close();
  if (written && out.fail()) reason = lastSystemError();
  return reason;
}

// One source's run: the console, the reasons on standard error, the exit status.
class SourceRun {
 public:
  SourceRun(const Options& options, std::string sourceName, std::ostream& console,
            std::ostream& errors)
      : options_(options),
        sourceName_(std::move(sourceName)),
        console_(console),
        lines_(options.json ? discarded_ : console),
        errors_(errors) {}

  int run(std::istream& input);

 private:
  // The console's line for a file fault, then on standard error the file and the reason.
  void fileFault(std::string_view message, std::string_view file, std::string_view reason) {
    say(lines_, message);
    // With --json the console lines are not shown: the line goes to standard error too.
    if (options_.json) errors_ << "nimtor: " << sourceName_ << ": " << message << '\n';
    errors_ << "nimtor: " << file << ": " << reason << '\n' << std::flush;
  }
  void fileFault(std::string_view message, std::string_view file, std::error_code reason) {
    fileFault(message, file, reason.message());
  }
  // Writes a whole file from `text`; false after reporting a fault.
  bool writeWholeFile(const Output& output, const std::string& text) {
    std::ofstream out;
    if (const std::error_code reason = createOutput(out, output.name)) {
      fileFault("Can't create " + std::string(output.what) + " file!", output.name, reason);
      return false;
    }
    out << text;
    if (const std::error_code reason = closeOutput(out)) {
      fileFault("Can't write " + std::string(output.what) + " file!", output.name, reason);
      return false;
    }
    return true;
  }
  int sourceStatus(const SourceReport& report) {
    if (report.warningsFailed())
      errors_ << "nimtor: " << diagnosticName() << ": warnings treated as errors\n" << std::flush;
    return report.failed() ? kExitSourceFaults : kExitSuccess;
  }
  std::string diagnosticName() const {
    return sourceName_ == kStandardInput ? "<stdin>" : sourceName_;
  }
  ReportOptions reportOptions() const {
    return {options_.warnings, options_.warningsAsErrors, options_.gnu, options_.json,
            !options_.quiet};
  }

  const Options& options_;
  std::string sourceName_;
  std::ostream& console_;
  // With --json standard output carries the document alone; a stream without a buffer
  // drops the console lines.
  std::ostream discarded_{nullptr};
  std::ostream& lines_;
  std::ostream& errors_;
};

int SourceRun::run(std::istream& input) {
  const bool fromInput = sourceName_ == kStandardInput;
  // Every output is BASE.ext: the -o name, or the source's name without its extension.
  const std::string base = options_.base.value_or(changeFileExt(sourceName_, ""));
  std::vector<Output> outputs = {
      {base + ".hex", "object"}, {base + ".lst", "list"}, {base + ".bin", "binary"}};
  if (options_.emitC) outputs.push_back({base + ".h", "header"});
  const Output& object = outputs[0];
  const Output& list = outputs[1];
  if (!options_.quiet) {
    say(lines_, kBanner);
    say(lines_, "source file " + sourceName_);
    say(lines_, "output code file " + object.name);
  }
  const InputFile text = fromInput ? readInputStream(input, kLargestSource)
                                   : readInputFile(sourceName_, kLargestSource);
  if (text.fault == ReadFault::TooLarge) {
    fileFault("Can't open src file!", sourceName_, "longer than 1 GiB, not read");
    return kExitFileFaults;
  }
  if (text.fault != ReadFault::None) {
    fileFault("Can't open src file!", sourceName_, text.error);
    return kExitFileFaults;
  }

  SourceReport report(reportOptions(), diagnosticName());
  if (const std::optional<Clash> clash = findClash(outputs, sourceName_, options_)) {
    // The console shows what a run would have shown up to the file that clashes: for the
    // object and list files nothing more; the binary file and the header come after the
    // passes, so for them the assembly is done, in memory.
    const Output& output = outputs[clash->output];
    const bool afterPasses = clash->output >= 2;
    if (afterPasses) report.assemble(text.bytes, lines_, errors_, nullptr);
    fileFault("Can't create " + std::string(output.what) + " file!", output.name, clash->reason);
    if (afterPasses && options_.json) report.writeJson(console_);
    return kExitFileFaults;
  }

  std::ofstream objectFile;
  if (const std::error_code reason = createOutput(objectFile, object.name)) {
    fileFault("Can't create object file!", object.name, reason);
    return kExitFileFaults;
  }
  std::ofstream listFile;
  if (const std::error_code reason = createOutput(listFile, list.name)) {
    // No pass runs and no binary file is written: an empty program would be no more
    // than a guess. The object file stays empty.
    fileFault("Can't create list file!", list.name, reason);
    if (const std::error_code lost = closeOutput(objectFile))
      fileFault("Can't write object file!", object.name, lost);
    return kExitFileFaults;
  }

  report.assemble(text.bytes, lines_, errors_, &listFile);
  const Program& program = report.analysis().program;
  writeObjectFile(objectFile, program);
  bool fileFaults = false;
  if (const std::error_code reason = closeOutput(listFile)) {
    fileFault("Can't write list file!", list.name, reason);
    fileFaults = true;
  }
  if (const std::error_code reason = closeOutput(objectFile)) {
    fileFault("Can't write object file!", object.name, reason);
    fileFaults = true;
  }
  std::ostringstream bits;
  writeBinaryFile(bits, program);
  bool written = writeWholeFile(outputs[2], bits.str());
  if (written && options_.emitC) {
    std::ostringstream header;
    writeCHeader(header, program, fs::path(base).filename().string(), diagnosticName());
    written = writeWholeFile(outputs[3], header.str());
  }
  fileFaults = fileFaults || !written;
  const int status = sourceStatus(report);
  if (options_.json) report.writeJson(console_);
  return fileFaults ? kExitFileFaults : status;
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
    } else if (arg == "-Werror" || arg == "--warnings-as-errors") {
      options.warningsAsErrors = true;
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
        return usageFault(errors, unknownOption(arg, arg,
                                                {"-o", "-q", "-w", "-Werror",
                                                 "--warnings-as-errors", "--diagnostics=gnu",
                                                 "--json", "--emit=c", "--help", "--version"}));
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
  for (const std::string& source : options.sources)
    if (source != kStandardInput) options.sourcePlaces.emplace(followLinks(source), source);
  if (stdinSource && !options.base)
    return usageFault(errors, "a source read from standard input needs -o BASE");
  int status = kExitSuccess;
  for (const std::string& source : options.sources) {
    SourceRun run(options, source, console, errors);
    status = std::max(status, run.run(input));
  }
  return status;
}

}  // namespace nimtor
