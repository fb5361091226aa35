// nimtor-sim: runs an engine program on the model of the three LED engines and shows what
// its outputs do. Each output file is written under a temporary name beside it and renamed
// over the old one only when the run is over and every file was written in full, so a
// failed run never leaves a half-written file where a good one was. A source is
// assembled as nimtor assembles it, through the same report, options and all.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/playground.hpp"
#include "disasm/program_file.hpp"
#include "driver/input_file.hpp"
#include "driver/paths.hpp"
#include "driver/run.hpp"
#include "driver/seconds.hpp"
#include "driver/source_report.hpp"
#include "driver/usage.hpp"
#include "runtime/text.hpp"
#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/recording.hpp"
#include "sim/simulator.hpp"
#include "sim/svg_writer.hpp"
#include "sim/terminal_view.hpp"
#include "sim/trace_writer.hpp"
#include "sim/vcd_writer.hpp"
#include "source/operands.hpp"

namespace {

namespace fs = std::filesystem;
namespace sim = nimtor::sim;

constexpr int kExitRan = 0;
constexpr int kExitErrors = 1;   // an error event, or a source that cannot run
constexpr int kExitFailure = 2;  // usage, an unreadable or damaged program file, an output
constexpr std::string_view kStandardStream = "-";

constexpr std::string_view kUsage =
    "Usage: nimtor-sim [options] PROGRAM\n"
    "Runs an engine program on a model of the three KX9016 LED engines and shows what\n"
    "each output does. PROGRAM is an object file (.hex), a binary file (.bin) or a\n"
    "source, told apart by content; a source is assembled in memory (- reads standard\n"
    "input).\n"
    "\n"
    "  --seconds S         run S seconds of chip time, 0 to 1000000 (default 10); a time\n"
    "                      is written as in a program (0.25, 1e-3), with or without s\n"
    "  --rd N              the shared variable rd at the start, 0 to 255 (default 0)\n"
    "  --trigger-at T,...  latch the external trigger e at these times in seconds\n"
    "  --csv FILE          the outputs' levels: a row for each tick at which one changed\n"
    "  --events FILE       the events: interrupts, signals, ends and errors\n"
    "  --vcd FILE          a value change dump for waveform viewers\n"
    "  --svg FILE          a picture of the run\n"
    "  --trace FILE        every statement run, with the engine's state after it\n"
    "  --view              print the terminal view even with output files\n"
    "  --json              print one JSON document instead of the terminal view: the\n"
    "                      assembler's document for a source (as nimtor --json) and the\n"
    "                      run's summary\n"
    "  -w                  no assembler warnings for a source\n"
    "  -Werror, --warnings-as-errors\n"
    "                      a source with warnings is not run, as one with errors\n"
    "  --diagnostics=gnu   a source's errors on standard error as nimtor prints them\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "Without output files or --json the terminal view is printed. One FILE may be - for\n"
    "standard output. Files are replaced only once the run is over and all were written\n"
    "in full.\n"
    "Exit status: 0 the run ended without an error event; 1 an error event, or a source\n"
    "with errors, over 96 words or with warnings under -Werror (not run); 2 a bad command\n"
    "line, an unreadable or damaged program file, or an output that could not be written.\n";

int fail(std::string_view message) {
  std::cerr << "nimtor-sim: " << message << '\n' << std::flush;
  return kExitFailure;
}

int usageFault(const std::string& message) {
  return fail(message + " (try --help)");
}

int say(std::string_view text) {
  std::cout << text << std::flush;
  return std::cout ? kExitRan : fail("cannot write to standard output");
}

enum class Output : std::size_t { Csv, Events, Vcd, Svg, Trace };
constexpr std::size_t kOutputKinds = 5;
constexpr std::string_view kOutputOptions[kOutputKinds] = {"--csv", "--events", "--vcd", "--svg",
                                                           "--trace"};

std::string_view optionOf(Output kind) {
  return kOutputOptions[static_cast<std::size_t>(kind)];
}

enum class Action : std::uint8_t { Run, Help, Version };

struct Command {
  Action action = Action::Run;
  std::string program;
  sim::Options options;
  std::optional<std::string> outputs[kOutputKinds];
  bool view = false;
  nimtor::ReportOptions report;  // for a source; report.json also replaces the view
};

std::optional<double> parseSeconds(std::string_view text) {
  return nimtor::parseSecondsOption(text, sim::kMaxSeconds);
}

std::optional<std::uint8_t> parseRd(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The error line of a bad command line, or none.
std::optional<std::string> parseCommandLine(int argc, char** argv, Command& command) {
  std::optional<std::string> program;
  bool options = true;
  bool seconds = false;
  bool rd = false;
  bool triggers = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options || arg == kStandardStream || arg.empty() || arg.front() != '-') {
      if (program) return "more than one program file";
      program = arg;
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      command.action = Action::Help;
      return std::nullopt;
    }
    if (arg == "-V" || arg == "--version") {
      command.action = Action::Version;
      return std::nullopt;
    }
    if (arg == "--view") {
      command.view = true;
      continue;
    }
    if (arg == "-w") {
      command.report.warnings = false;
      continue;
    }
    if (arg == "-Werror" || arg == "--warnings-as-errors") {
      command.report.warningsAsErrors = true;
      continue;
    }
    if (arg == "--json") {
      command.report.json = true;
      continue;
    }
    // Options with a value: "--csv FILE" or "--csv=FILE".
    std::optional<std::string> value;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    std::vector<std::string_view> takingValues = {"--seconds", "--rd", "--trigger-at",
                                                  "--diagnostics"};
    takingValues.insert(takingValues.end(), std::begin(kOutputOptions), std::end(kOutputOptions));
    if (std::find(takingValues.begin(), takingValues.end(), arg) == takingValues.end()) {
      std::vector<std::string_view> names = {"--view", "-w",     "-Werror",  "--warnings-as-errors",
                                             "--json", "--help", "--version"};
      names.insert(names.end(), takingValues.begin(), takingValues.end());
      return nimtor::unknownOption(argv[i], arg, names);
    }
    if (!value) {
      if (i + 1 == argc) return "option " + arg + " needs a value";
      value = argv[++i];
    }
    const auto once = [&](bool& given) {
      const bool twice = given;
      given = true;
      return twice;
    };
    if (arg == "--diagnostics") {
      if (*value != "gnu") return "--diagnostics " + *value + ": the one format is gnu";
      command.report.gnu = true;
    } else if (arg == "--seconds") {
      if (once(seconds)) return "option --seconds given twice";
      const std::optional<double> s = parseSeconds(*value);
      if (!s) return "--seconds " + *value + ": not a time from 0 to 1000000 seconds";
      command.options.seconds = *s;
    } else if (arg == "--rd") {
      if (once(rd)) return "option --rd given twice";
      const std::optional<std::uint8_t> n = parseRd(*value);
      if (!n) return "--rd " + *value + ": not a whole number from 0 to 255";
      command.options.rd = *n;
    } else if (arg == "--trigger-at") {
      if (once(triggers)) return "option --trigger-at given twice";
      std::string_view rest = *value;
      for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view time = rest.substr(0, comma);
        const std::optional<double> t = parseSeconds(time);
        if (!t) {
          return "--trigger-at " + *value + ": " + nimtor::quoted(time) +
                 " is not a time from 0 to 1000000 seconds";
        }
        command.options.triggerAt.push_back(*t);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    } else {
      for (std::size_t k = 0; k < kOutputKinds; ++k) {
        if (arg != kOutputOptions[k]) continue;
        if (command.outputs[k]) return "option " + arg + " given twice";
        if (value->empty()) return "option " + arg + " needs a file name";
        command.outputs[k] = *value;
      }
    }
  }
  if (!program) return "no program file";
  command.program = *program;
  return std::nullopt;
}

// The error line of outputs that clash with each other or with the program, or none.
std::optional<std::string> checkOutputs(const Command& command) {
  std::optional<Output> toStandard;
  for (std::size_t k = 0; k < kOutputKinds; ++k) {
    const std::optional<std::string>& file = command.outputs[k];
    if (!file) continue;
    const auto kind = static_cast<Output>(k);
    if (*file == kStandardStream) {
      if (toStandard) {
        return std::string(optionOf(*toStandard)) + " and " + std::string(optionOf(kind)) +
               " both go to standard output; only one can";
      }
      toStandard = kind;
      continue;
    }
    if (command.program != kStandardStream && nimtor::sameFile(command.program, *file))
      return *file + " is the program file; not written";
    for (std::size_t j = 0; j < k; ++j) {
      if (command.outputs[j] && *command.outputs[j] != kStandardStream &&
          nimtor::sameRegularFile(*command.outputs[j], *file)) {
        return std::string(optionOf(static_cast<Output>(j))) + " and " +
               std::string(optionOf(kind)) + " name the same file " + *file;
      }
    }
  }
  if (toStandard && command.view)
    return "--view and " + std::string(optionOf(*toStandard)) + " - both go to standard output";
  if (toStandard && command.report.json)
    return "--json and " + std::string(optionOf(*toStandard)) + " - both go to standard output";
  if (command.view && command.report.json) return "--view and --json both go to standard output";
  return std::nullopt;
}

// An output file. A regular file (or one not there yet) is written under a temporary name
// beside it and renamed over it by commit(); anything else that can be opened (a device, a
// pipe) is written in place. Whatever was not committed is removed on destruction.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    out_.close();
    std::error_code ec;
    if (!temporary_.empty()) fs::remove(temporary_, ec);
  }

  // The system's reason when the file cannot be written.
  std::error_code open(const fs::path& path) {
    std::error_code ec;
    // Through a symbolic link, the file it names is replaced, not the link, also when
    // that file is not there yet.
    target_ = fs::is_symlink(fs::symlink_status(path, ec)) ? nimtor::followLinks(path) : path;
    const fs::file_status status = fs::status(target_, ec);
    if (fs::is_directory(status)) return std::make_error_code(std::errc::is_a_directory);
    errno = 0;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      out_.open(target_, std::ios::binary);
      return out_.is_open() ? std::error_code() : nimtor::lastSystemError();
    }
    std::random_device seed;
    do {
      temporary_ = target_;
      temporary_ += '.';
      temporary_ += std::to_string(seed() % 1000000);
      temporary_ += ".tmp";
    } while (fs::exists(fs::symlink_status(temporary_, ec)));
    errno = 0;
    out_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) {
      temporary_.clear();
      return nimtor::lastSystemError();
    }
    if (fs::exists(status)) fs::permissions(temporary_, status.permissions(), ec);
    return {};
  }

  std::ostream& stream() { return out_; }

  // The reason when anything written was lost.
  std::error_code close() {
    out_.flush();
    const bool written = !out_.fail();
    std::error_code reason = written ? std::error_code() : nimtor::lastSystemError();
    errno = 0;
    out_.close();
    if (written && out_.fail()) reason = nimtor::lastSystemError();
    return reason;
  }

  std::error_code commit() {
    if (temporary_.empty()) return {};
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return ec;
    temporary_.clear();
    return {};
  }

 private:
  fs::path target_;
  fs::path temporary_;
  std::ofstream out_;
};

// $date of the value change dump: now in UTC, or SOURCE_DATE_EPOCH when it is set, so
// that a build can make the file reproducible.
std::string dumpDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) when = static_cast<std::time_t>(seconds);
  }
  char text[64] = "";
  if (const std::tm* utc = std::gmtime(&when))
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
  return text;
}

// The program to run, or the exit status when there is none.
using Loaded = std::variant<nimtor::ProgramFile, int>;

// A source is assembled as nimtor assembles it, with its diagnostics on standard error;
// one that nimtor would fail (errors, more than the memory holds, warnings under -Werror)
// is not run, and its console lines go to standard error, as standard output belongs to
// the run. With --json, `document` gets the assembler's document without its line end.
Loaded assembleSource(const Command& command, std::string_view name, std::string_view text,
                      std::string& document) {
  nimtor::SourceReport report(command.report, std::string(name));
  std::ostringstream console;
  report.assemble(text, console, std::cerr, nullptr);
  std::cerr << std::flush;
  if (command.report.json) {
    std::ostringstream json;
    report.writeJson(json);
    document = std::move(json).str();
    if (document.ends_with('\n')) document.pop_back();
  }
  if (report.failed()) {
    const nimtor::Analysis& analysis = report.analysis();
    std::cerr << console.str() << "nimtor-sim: " << name << ": not run: "
              << (analysis.faulty() ? analysis.faultReason() : "warnings treated as errors") << '\n'
              << std::flush;
    return kExitErrors;
  }
  nimtor::ProgramFile file;
  static_cast<nimtor::Program&>(file) = report.analysis().program;
  return file;
}

// The reader's verdict on bytes that are no program file at all, as opposed to a damaged
// one: such bytes are a source.
bool notAProgramFile(const nimtor::FileFault& fault) {
  return fault.line == 0 && (fault.message.starts_with("not a program file") ||
                             fault.message.starts_with("empty file"));
}

Loaded load(const Command& command, std::string& document) {
  const bool fromInput = command.program == kStandardStream;
  const std::string name = fromInput ? "<stdin>" : command.program;
  const nimtor::InputFile in = fromInput
                                   ? nimtor::readInputStream(std::cin, nimtor::kLargestSource)
                                   : nimtor::readInputFile(command.program, nimtor::kLargestSource);
  if (in.fault == nimtor::ReadFault::CannotOpen)
    return fail(nimtor::cannotReadText(name, in));
  if (in.fault == nimtor::ReadFault::TooLarge) return fail(name + ": longer than 1 GiB, not read");
  std::variant<nimtor::ProgramFile, nimtor::FileFault> file = nimtor::readProgramFile(in.bytes);
  if (const auto* fault = std::get_if<nimtor::FileFault>(&file)) {
    if (notAProgramFile(*fault)) return assembleSource(command, name, in.bytes, document);
    const std::string where = fault->line == 0 ? "" : "line " + std::to_string(fault->line) + ": ";
    return fail(name + ": " + where + fault->message);
  }
  return std::get<nimtor::ProgramFile>(std::move(file));
}

// Keeps the events for the JSON summary, as many as the playground keeps, and counts all.
class EventRecord : public sim::Observer {
 public:
  explicit EventRecord(nimtor::api::RunRecord& run) : run_(run) {}
  void event(const sim::Event& event) override {
    ++run_.eventCount;
    if (run_.events.size() < nimtor::api::RunLimits{}.events) run_.events.push_back(event);
  }
  bool wantsState() const override { return false; }

 private:
  nimtor::api::RunRecord& run_;
};

// The --json document: the assembler's for a source (null for a program file) and the
// run's summary (null for a source that was not run).
int sayJson(std::string_view assembly, std::string_view run) {
  std::string out = "{\"assembly\":";
  out += assembly.empty() ? "null" : assembly;
  out += ",\"run\":";
  out += run.empty() ? "null" : run;
  out += "}\n";
  return say(out);
}

int run(const Command& command, const nimtor::ProgramFile& program, std::string_view assembly) {
  const std::string title = command.program == kStandardStream ? "<stdin>" : command.program;
  std::unique_ptr<OutputFile> files[kOutputKinds];
  std::ostream* streams[kOutputKinds] = {};
  bool standardTaken = false;
  for (std::size_t k = 0; k < kOutputKinds; ++k) {
    if (!command.outputs[k]) continue;
    if (*command.outputs[k] == kStandardStream) {
      streams[k] = &std::cout;
      standardTaken = true;
      continue;
    }
    files[k] = std::make_unique<OutputFile>();
    if (const std::error_code reason = files[k]->open(*command.outputs[k]))
      return fail("cannot write " + *command.outputs[k] + ": " + reason.message());
    streams[k] = &files[k]->stream();
  }
  const bool anyOutput = std::any_of(std::begin(command.outputs), std::end(command.outputs),
                                     [](const auto& o) { return o.has_value(); });
  const bool view = command.view || (!anyOutput && !command.report.json);

  const std::vector<std::int64_t> starts = sim::engineStarts(program);
  std::vector<std::unique_ptr<sim::Observer>> writers;
  const auto stream = [&](Output kind) { return streams[static_cast<std::size_t>(kind)]; };
  if (std::ostream* out = stream(Output::Csv))
    writers.push_back(std::make_unique<sim::OutputCsv>(*out));
  if (std::ostream* out = stream(Output::Events))
    writers.push_back(std::make_unique<sim::EventCsv>(*out));
  if (std::ostream* out = stream(Output::Trace))
    writers.push_back(std::make_unique<sim::TraceWriter>(*out));
  if (std::ostream* out = stream(Output::Vcd)) {
    writers.push_back(std::make_unique<sim::VcdWriter>(*out, starts.size(), dumpDate(),
                                                       "nimtor-sim " NIMTOR_VERSION));
  }
  // The recording keeps every change in memory: only the pictures need it.
  sim::Recording recording;
  std::vector<sim::Observer*> observers;
  for (const auto& w : writers) observers.push_back(w.get());
  if (view || stream(Output::Svg)) observers.push_back(&recording);
  nimtor::api::RunRecord record;
  EventRecord events(record);
  if (command.report.json) observers.push_back(&events);
  sim::Fanout fanout(observers);
  sim::Observer& observer = observers.size() == 1 ? *observers.front() : fanout;
  const sim::RunResult result = sim::simulate(program.words, starts, command.options, observer);
  record.result = result;
  if (std::ostream* out = stream(Output::Svg)) sim::writeSvg(*out, recording, {title, 1200});

  bool written = true;
  for (std::size_t k = 0; k < kOutputKinds; ++k) {
    if (!files[k]) continue;
    if (const std::error_code reason = files[k]->close()) {
      written = false;
      fail("cannot write " + *command.outputs[k] + ": " + reason.message());
    }
  }
  if (standardTaken && !(std::cout << std::flush)) {
    written = false;
    fail("cannot write to standard output");
  }
  if (!written) return kExitFailure;
  for (std::size_t k = 0; k < kOutputKinds; ++k) {
    if (!files[k]) continue;
    if (const std::error_code reason = files[k]->commit())
      return fail("cannot write " + *command.outputs[k] + ": " + reason.message());
  }
  if (view) {
    sim::writeTerminalView(std::cout, recording, {title});
    std::cout << std::flush;
    if (!std::cout) return fail("cannot write to standard output");
  }
  if (command.report.json) {
    std::string summary = nimtor::api::runSummaryJson(record);
    if (summary.ends_with('\n')) summary.pop_back();
    if (const int status = sayJson(assembly, summary); status != kExitRan) return status;
  }
  return result.errors ? kExitErrors : kExitRan;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  if (const std::optional<std::string> fault = parseCommandLine(argc, argv, command))
    return usageFault(*fault);
  if (command.action == Action::Help) return say(kUsage);
  if (command.action == Action::Version) return say("nimtor-sim " NIMTOR_VERSION "\n");
  if (const std::optional<std::string> clash = checkOutputs(command)) return fail(*clash);
  std::string assembly;
  const Loaded loaded = load(command, assembly);
  if (const int* status = std::get_if<int>(&loaded)) {
    // A source that was not run still has its document.
    const int shown = assembly.empty() ? kExitRan : sayJson(assembly, {});
    return std::max(*status, shown);
  }
  return run(command, std::get<nimtor::ProgramFile>(loaded), assembly);
}
