// nimtor-dis: turns a program file that nimtor wrote (.hex or .bin, told apart by their
// content) back into an engine program that assembles to the identical file. The input
// is read and decoded in full before the output is opened, so a bad input never empties
// an existing file, and the input itself is never written, by whatever name or link.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "disasm/program_file.hpp"
#include "disasm/program_printer.hpp"
#include "driver/input_file.hpp"
#include "driver/paths.hpp"
#include "driver/usage.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 2;  // usage, an unreadable or foreign input, an unwritable output
constexpr std::size_t kLargestInput = std::size_t{64} << 20;  // far above any program file

constexpr std::string_view kUsage =
    "Usage: nimtor-dis [-o OUT] FILE\n"
    "Turns a program file written by nimtor (FILE.hex or FILE.bin, recognised by content)\n"
    "back into an engine program that assembles to the identical file.\n"
    "\n"
    "  -o OUT         write the program to OUT instead of standard output\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 2 when the arguments, the input or the output fail.\n";

int fail(std::string_view message) {
  std::cerr << "nimtor-dis: " << message << '\n' << std::flush;
  return kExitFailure;
}

int say(std::string_view text) {
  std::cout << text << std::flush;
  return std::cout ? kExitSuccess : fail("cannot write to standard output");
}

// The system's reason when the file could not be written.
std::error_code writeOutput(const fs::path& path, std::string_view text) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return nimtor::lastSystemError();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return out.fail() ? nimtor::lastSystemError() : std::error_code();
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> input;
  std::optional<std::string> output;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      return say(kUsage);
    } else if (options && (arg == "--version" || arg == "-V")) {
      return say("nimtor-dis " NIMTOR_VERSION "\n");
    } else if (options && arg == "-o") {
      if (i + 1 == argc) return fail("option -o needs a file name (try --help)");
      if (output) return fail("option -o given twice (try --help)");
      output = argv[++i];
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      return fail(nimtor::unknownOption(arg, arg, {"-o", "--help", "--version"}) + " (try --help)");
    } else if (input) {
      return fail("more than one input file (try --help)");
    } else {
      input = arg;
    }
  }
  if (!input) return fail("no input file (try --help)");

  const nimtor::InputFile in = nimtor::readInputFile(*input, kLargestInput);
  if (in.fault == nimtor::ReadFault::CannotOpen)
    return fail(nimtor::cannotReadText(*input, in));
  if (in.fault == nimtor::ReadFault::TooLarge)
    return fail(*input + ": too large for a program file");
  const std::variant<nimtor::ProgramFile, nimtor::FileFault> file =
      nimtor::readProgramFile(in.bytes);
  if (const auto* fault = std::get_if<nimtor::FileFault>(&file)) {
    const std::string where = fault->line == 0 ? "" : "line " + std::to_string(fault->line) + ": ";
    return fail(*input + ": " + where + fault->message);
  }
  const std::string program = nimtor::printProgram(
      std::get<nimtor::ProgramFile>(file), *input + ", disassembled by nimtor-dis " NIMTOR_VERSION);

  if (!output) return say(program);
  if (nimtor::sameFile(*input, *output)) return fail(*output + " is the input file; not written");
  if (const std::error_code reason = writeOutput(*output, program))
    return fail("cannot write " + *output + ": " + reason.message());
  return kExitSuccess;
}
