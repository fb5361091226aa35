// The assembly of a source text held in memory: both passes, the listing trailer and
// the console summary. The driver wraps this in files; tests call it directly.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "codegen/context.hpp"
#include "driver/block_passes.hpp"

namespace nimtor {

inline constexpr std::string_view kBanner = "KX9016 Glimra compiler v.0.8";

// The sizing pass, then the emitting pass, over the same text; a large text is taken in
// blocks on several threads, with the same results.
void runPasses(AssemblerContext& ctx, std::string_view source, const PassPlan& plan = {});

// Writes the list trailer and prints the memory line and the error count.
void finishRun(AssemblerContext& ctx, std::ostream& console);

// Source errors, or a program larger than the memory.
bool hasSourceFaults(const AssemblerContext& ctx);

// Everything one run produces, for a source assembled entirely in memory.
struct Assembly {
  std::string list;
  std::string object;
  std::string binary;
  std::string console;  // the error lines and the summary
  std::int64_t locationCounter = 0;
  std::int64_t errorCount = 0;
  ProgramImage image;
};
Assembly assembleText(std::string_view source, const PassPlan& plan = {});

}  // namespace nimtor
