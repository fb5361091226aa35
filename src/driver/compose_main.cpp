// nimtor-compose: from a light (keyframes, or the levels nimtor-sim writes) to the source
// of the shortest program found that draws it. The program is written only once it has
// been assembled and checked on the simulator, under a temporary name renamed over the
// old file, so a failed run leaves no file and never a half-written one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compose/composer.hpp"
#include "compose/keyframes.hpp"
#include "compose/report.hpp"
#include "driver/input_file.hpp"
#include "driver/run.hpp"
#include "driver/seconds.hpp"
#include "driver/usage.hpp"
#include "runtime/text.hpp"
#include "sim/simulator.hpp"
#include "source/operands.hpp"

namespace {

namespace fs = std::filesystem;
namespace compose = nimtor::compose;

constexpr int kExitWritten = 0;
constexpr int kExitNoProgram = 1;  // a wrong light, or no program fits
constexpr int kExitFailure = 2;    // the command line, or a file that cannot be read or written
// The same mark serves as the LIGHT operand and as the -o base, so each use is tested apart: as
// the light it means standard input, as the base standard output.
constexpr std::string_view kStandard = "-";

constexpr std::string_view kUsage =
    "Usage: nimtor-compose [options] LIGHT\n"
    "Writes the shortest engine program it finds that draws a light. LIGHT is a keyframe\n"
    "file (.light) or the levels nimtor-sim writes with --csv, told apart by content (-\n"
    "reads standard input). The program is assembled and run on the simulator before it\n"
    "is written, and at no tick differs from the light by more than the tolerance.\n"
    "\n"
    "  -o BASE          write BASE.src (default: LIGHT with .src); - for standard output\n"
    "  --tolerance N    the largest difference allowed, 0 to 255 levels (default 2 for\n"
    "                   keyframes, 0 for levels)\n"
    "  --until S        levels: the light lasts S seconds, then holds (default: to the\n"
    "                   last row)\n"
    "  --period S       levels: the rows are one period, S seconds, of a loop for ever\n"
    "  -q               no report\n"
    "  --json           the report as one JSON document on standard output\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Exit status: 0 the program was written; 1 the light has errors, or no program fits\n"
    "(nothing written); 2 a bad command line, or a file that could not be read or written.\n";

// Hands back the exit status along with printing, so a caller can stop with `return fail(...)`.
int fail(std::string_view message) {
  std::cerr << "nimtor-compose: " << message << '\n' << std::flush;
  return kExitFailure;
}

int usageFault(const std::string& message) {
  return fail(message + " (try --help)");
}

enum class Action : std::uint8_t { Compose, Help, Version };

// What the command line asked for. The optional fields stay empty until their option is seen,
// which is how a repeated option is noticed and how a later step tells an absent option from a
// given one.
struct Command {
  Action action = Action::Compose;
  std::string light;
  std::optional<std::string> base;
  std::optional<int> tolerance;
  // The text is kept beside the number so that a message can quote the time just as it was typed.
  std::optional<std::pair<std::string, double>> until, period;  // as written, in seconds
  bool quiet = false;
  bool json = false;
};

std::optional<double> parseSeconds(std::string_view text) {
  return nimtor::parseSecondsOption(text, nimtor::sim::kMaxSeconds);
}

// Fills `command` and returns the text of the first fault, or nullopt when there is none. Help and
// version also return nullopt, at once: later arguments are not looked at and `command.light`
// stays empty, so the caller must look at `action` before it uses the light.
std::optional<std::string> parseCommandLine(int argc, char** argv, Command& command) {
  std::optional<std::string> light;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone -, an empty argument and whatever follows -- count as the light. The empty case has
    // to be tested before front(), which an empty string does not allow.
    if (!options || arg == kStandard || arg.empty() || arg.front() != '-') {
      if (light) return "more than one light: " + *light + " and " + arg;
      light = arg;
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "-h" || arg == "--help") {
      command.action = Action::Help;
      return std::nullopt;
    } else if (arg == "-V" || arg == "--version") {
      command.action = Action::Version;
      return std::nullopt;
    } else if (arg == "-q") {
      command.quiet = true;
    } else if (arg == "--json") {
      command.json = true;
    } else {
      std::optional<std::string> value;
      // Only long options split at the equals sign: --tolerance=5 becomes --tolerance with the
      // value 5, while -o=x stays whole and is refused as unknown.
      if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
        value = arg.substr(equals + 1);
        arg.resize(equals);
      }
      const std::vector<std::string_view> takingValues = {"-o", "--tolerance", "--until",
                                                          "--period"};
      if (std::find(takingValues.begin(), takingValues.end(), arg) == takingValues.end()) {
        std::vector<std::string_view> names = {"-q", "--json", "--help", "--version"};
        names.insert(names.end(), takingValues.begin(), takingValues.end());
        // The argument goes in as typed as well as cut, because --json=1 has by now been shortened
        // to --json.
        return nimtor::unknownOption(argv[i], arg, names);
      }
      if (!value) {
        if (i + 1 == argc) return "option " + arg + " needs a value";
        // The next argument is taken whatever it looks like. That lets `-o -` work, and it makes
        // `--tolerance --json` fail on the value --json.
        value = argv[++i];
      }
      if (arg == "-o") {
        if (command.base) return "option -o given twice";
        if (value->empty()) return "option -o needs a base name";
        command.base = *value;
      } else if (arg == "--tolerance") {
        if (command.tolerance) return "option --tolerance given twice";
        // At most three digits reach stoi, so it can neither throw nor overflow. 256 passes here
        // and falls to the range test below; -1, 2.5 and an empty value become -1 and fail the
        // same test.
        const bool digits = !value->empty() && value->size() <= 3 &&
                            value->find_first_not_of("0123456789") == std::string::npos;
        const int n = digits ? std::stoi(*value) : -1;
        if (n < 0 || n > compose::kLargestTolerance) return "--tolerance " + *value + ": not a whole number from 0 to 255";
        command.tolerance = n;
      } else {
        auto& slot = arg == "--until" ? command.until : command.period;
        if (slot) return "option " + arg + " given twice";
        const std::optional<double> s = parseSeconds(*value);
        if (!s) return arg + " " + *value + ": not a time from 0 to 1000000 seconds";
        slot = std::pair{*value, *s};
      }
    }
  }
  // These checks need the whole command line, since the options may come in any order and on
  // either side of the light.
  if (command.until && command.period) return "--until and --period exclude each other: a loop lasts for ever";
  if (!light) return "no light file";
  command.light = *light;
  // The default output name is made from the light's file name, and standard input has none.
  if (command.light == kStandard && !command.base) return "a light read from standard input needs -o BASE";
  if (command.json && command.base == kStandard) return "-o - and --json both write to standard output";
  return std::nullopt;
}

// Writes `text` to `path` under a temporary name beside it, then renames it over `path`.
bool writeFile(const fs::path& path, const std::string& text) {
  std::error_code ec;
  // For a link to an existing file the work is done on the file it leads to. Renaming over the
  // link itself would replace the link and leave that file as it was.
  const fs::path target = fs::is_symlink(fs::symlink_status(path, ec)) ? fs::weakly_canonical(path, ec) : path;
  const fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) return false;
  // A device or a pipe is written in place, because a rename would put a regular file where it
  // stood.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    std::ofstream out(target, std::ios::binary);
    out << text;
    out.flush();
    return static_cast<bool>(out);
  }
  std::random_device seed;
  fs::path temporary;
  // The temporary file lies in the target's own directory, so the rename stays within one file
  // system. symlink_status makes a name held by a dangling link count as taken too. Each round
  // starts again from `target`, since += would otherwise pile up suffixes.
  do {
    temporary = target;
    temporary += "." + std::to_string(seed() % 1000000) + ".tmp";
  } while (fs::exists(fs::symlink_status(temporary, ec)));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing brings out a write error, such as a full disk, while the old file is still
    // untouched. The stream then closes at the end of this block, ahead of the rename.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      return false;
    }
  }
  // The renamed file keeps the temporary one's mode, so the old file's permissions are copied
  // first. A failure here is let pass: the rename sets `ec` anew.
  if (fs::exists(status)) fs::permissions(temporary, status.permissions(), ec);
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

// Two existing files are compared by identity, which sees through hard links and symbolic links.
// When either is missing, as an output not yet written is, the resolved absolute names are
// compared instead.
bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

// Carries out one Compose command and returns the exit status. Every refusal of the input, the
// options or the output name comes before the composing, and nothing is written to the output
// until a composition without errors is in hand.
int run(const Command& command) {
  const bool fromInput = command.light == kStandard;
  const std::string name = fromInput ? "<stdin>" : command.light;
  const nimtor::InputFile in = fromInput ? nimtor::readInputStream(std::cin, nimtor::kLargestSource)
                                         : nimtor::readInputFile(command.light, nimtor::kLargestSource);
  if (in.fault == nimtor::ReadFault::CannotOpen) return fail(nimtor::cannotReadText(name, in));
  if (in.fault == nimtor::ReadFault::TooLarge) return fail(name + ": longer than 1 GiB, not read");

  const bool levels = compose::isLevels(in.bytes);
  if (!levels && (command.until || command.period)) {
    return usageFault(std::string(command.until ? "--until" : "--period") + " is for a levels file; " + name +
                      " holds keyframes");
  }
  compose::ComposeOptions options;
  // Left empty when the option is absent, since the default depends on the kind of light.
  options.tolerance = command.tolerance;
  if (command.until) options.levels.until = nimtor::sim::tickAt(command.until->second);
  if (command.period) {
    options.levels.period = nimtor::sim::tickAt(command.period->second);
    // A short enough time converts to zero ticks, and a loop of no length cannot repeat. --until
    // has no such check.
    if (*options.levels.period == 0)
      return usageFault("--period " + command.period->first + ": shorter than half a tick (1/4096 s)");
  }
  const std::string shown = fromInput ? "standard input" : fs::path(command.light).filename().string();
  options.header = {compose::composedBy(shown, NIMTOR_VERSION)};

  // Without -o, lamp.light gives lamp.src. With -o the ending is added as it stands, so `-o
  // lamp.src` gives lamp.src.src. The missing base is tested first because the other two cases
  // read it.
  const std::string output = !command.base              ? nimtor::changeFileExt(command.light, ".src")
                             : *command.base == kStandard ? std::string(kStandard)
                                                          : *command.base + ".src";
  // A light itself named with .src would be its own default output.
  if (output != kStandard && !fromInput && samePlace(command.light, output))
    return fail(output + " is the light file; not written");

  const compose::Composition c = compose::compose(in.bytes, options);
  // Errors are reported even under -q, which silences only the report of a program that was
  // written.
  if (!c.errors.empty()) {
    if (command.json) {
      std::cout << compose::jsonReport(command.light, output, c) << std::flush;
    } else {
      std::cerr << compose::errorLines(name, c.errors) << std::flush;
    }
    return kExitNoProgram;
  }
  // Standard output carries the program here, so the report moves to standard error. JSON cannot
  // be wanted at this point: the command line refuses it together with `-o -`.
  if (output == kStandard) {
    std::cout << c.source << std::flush;
    if (!std::cout) return fail("cannot write to standard output");
    if (!command.quiet) std::cerr << compose::textReport(name, "", c) << std::flush;
    return kExitWritten;
  }
  if (!writeFile(output, c.source)) return fail("cannot write " + output);
  if (command.json) {
    std::cout << compose::jsonReport(command.light, output, c) << std::flush;
  } else if (!command.quiet) {
    std::cout << compose::textReport(name, output, c) << std::flush;
  }
  // The program file is already in place by now, so status 2 from here means only that the report
  // was lost. Under -q nothing was printed and the test passes.
  if (!std::cout) return fail("cannot write to standard output");
  return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  if (const std::optional<std::string> fault = parseCommandLine(argc, argv, command)) return usageFault(*fault);
  if (command.action == Action::Help) {
    std::cout << kUsage << std::flush;
    return std::cout ? kExitWritten : kExitFailure;
  }
  if (command.action == Action::Version) {
    std::cout << "nimtor-compose " NIMTOR_VERSION "\n" << std::flush;
    return std::cout ? kExitWritten : kExitFailure;
  }
  return run(command);
}
