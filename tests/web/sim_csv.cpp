// The browser tests' reference for the light: a source run on the simulator library, its
// outputs and events files written as the simulator's command line writes them. It takes
// that program's options (--seconds, --rd, --trigger-at, --csv, --events), so the tests
// can be pointed at either.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "asm/report.hpp"
#include "disasm/program_file.hpp"
#include "sim/event_csv.hpp"
#include "sim/output_csv.hpp"
#include "sim/simulator.hpp"

// Exits with 2 when the source cannot be read, 1 when it fails to assemble, does not fit or its
// run has errors, and 0 otherwise.
int main(int argc, char** argv) {
  using namespace nimtor;
  sim::Options options;
  std::string source;
  std::string csvName;
  std::string eventsName;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The options below step i on to their value, so an argument must follow; any other argument
    // becomes the source, the last one winning.
    const bool valued = i + 1 < argc;
    if (arg == "--seconds" && valued) {
      options.seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--rd" && valued) {
      options.rd = static_cast<std::uint8_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--trigger-at" && valued) {
      options.triggerAt.push_back(std::strtod(argv[++i], nullptr));
    } else if (arg == "--csv" && valued) {
      csvName = argv[++i];
    } else if (arg == "--events" && valued) {
      eventsName = argv[++i];
    } else {
      source = arg;
    }
  }
  // Binary mode hands the assembler the line ends and Ctrl-Z bytes as they stand in the file.
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "sim_csv: cannot read " << source << '\n';
    return 2;
  }
  const Assembly assembly = assembleText(std::string(std::istreambuf_iterator<char>(in), {}));
  // A program may fill memory exactly; one word more fails here even with no error counted.
  if (assembly.errorCount > 0 || assembly.locationCounter > kMemoryWords) {
    std::cout << assembly.console;
    return 1;
  }
  const auto file = readProgramFile(assembly.object);
  // std::get throws std::bad_variant_access if the variant holds anything but a ProgramFile.
  const ProgramFile& program = std::get<ProgramFile>(file);
  // Declared before the writers so that it is destroyed after them, as they are built on these
  // streams. The unique_ptr keeps each stream at its address when the vector grows.
  std::vector<std::unique_ptr<std::ofstream>> files;
  const auto stream = [&files](const std::string& name) -> std::ostream& {
    if (name == "-") return std::cout;
    files.push_back(std::make_unique<std::ofstream>(name, std::ios::binary));
    return *files.back();
  };
  std::vector<std::unique_ptr<sim::Observer>> writers;
  if (!csvName.empty()) writers.push_back(std::make_unique<sim::OutputCsv>(stream(csvName)));
  if (!eventsName.empty()) writers.push_back(std::make_unique<sim::EventCsv>(stream(eventsName)));
  std::vector<sim::Observer*> observers;
  for (const auto& w : writers) observers.push_back(w.get());
  sim::Fanout fanout(observers);
  const sim::RunResult result =
      sim::simulate(program.words, sim::engineStarts(program), options, fanout);
  return result.errors ? 1 : 0;
}
