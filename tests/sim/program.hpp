// Simulator tests write their programs as source: assembled in memory and read back from
// the object file, as a user of the simulator gets them. The one place that knows where
// the assembler lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "disasm/program_file.hpp"
#include "asm/report.hpp"
#include "sim/simulator.hpp"

namespace nimtor::test {

struct Program {
  ProgramWords words{};
  std::vector<std::int64_t> starts;  // engine 1 first
};

inline Program assembleProgram(std::string_view source) {
  const Assembly assembly = assembleText(source);
  EXPECT_EQ(assembly.errorCount, 0) << assembly.console;
  const std::variant<ProgramFile, FileFault> file = readProgramFile(assembly.object);
  if (const FileFault* fault = std::get_if<FileFault>(&file)) {
    ADD_FAILURE() << "object file unreadable: " << fault->message;
    return {};
  }
  const ProgramFile& program = std::get<ProgramFile>(file);
  return {program.words, sim::engineStarts(program)};
}

}  // namespace nimtor::test
