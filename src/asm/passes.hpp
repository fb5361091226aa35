// The two passes over a source text: the sizing pass gives every label its address, the
// emitting pass assembles each line and hands it to a sink. Between them only the pass,
// the counter and the segment base are reset.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/context.hpp"
#include "output/program_format.hpp"

namespace nimtor {

struct ListedLine {
  std::int64_t number = 0;
  std::string_view text;     // the line as written, without its line end
  std::string_view cell;     // its listing cell
  std::string_view message;  // its error, empty when the line is sound
};

// Receives each line of the emitting pass; the base class drops them.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(const ListedLine&) {}
};

void runPasses(AssemblerContext& ctx, std::string_view source, LineSink& sink);

// The program files' view of a finished assembly.
Program programOf(const AssemblerContext& ctx);

// Source errors, or a program larger than the memory.
bool hasSourceFaults(const AssemblerContext& ctx);

}  // namespace nimtor
