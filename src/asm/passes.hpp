// The two passes over a source text: the sizing pass gives every label its address, the
// emitting pass assembles each line and hands it, with its error and warnings, to a sink.
// Between them only the pass, the counter and the segment base are reset.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "codegen/context.hpp"
#include "output/program_format.hpp"

namespace nimtor {

// A line of the emitting pass: what the listing shows of it, and what it means.
struct ListedLine {
  std::int64_t number = 0;
  std::string_view text;     // the line as written, without its line end
  std::string_view cell;     // its listing cell
  std::string_view message;  // its error, empty when the line is sound
  std::size_t offset = 0;    // of the line's first byte in the source
  const LineFacts* facts = nullptr;
};

enum class Severity : std::uint8_t { Warning, Error };

// An error or warning at a place in the source: 1-based line and byte column, and the
// number of bytes it concerns (a printer counts characters from these). An error's
// message is the short one of the listing; its details say what that leaves out. A
// warning has only its message. `line` is empty for a source without lines.
struct Diagnostic {
  Severity severity = Severity::Warning;
  std::int64_t lineNumber = 0;
  std::string_view line;
  std::size_t column = 1;
  std::size_t length = 1;
  std::string_view message;
  std::string_view details;
  // An error the console's summary reports rather than a "line N error:" line (the
  // program's size); where errors are not shown, its details stand as a warning.
  bool summary = false;
  // The one obvious mend, replacing `fixLength` bytes from `fixColumn` with `fixText`.
  std::optional<std::string_view> fixText;
  std::size_t fixColumn = 1;
  std::size_t fixLength = 0;
};

// Receives each line of the emitting pass, then the diagnostics of that line in column
// order, those about the program as a whole included, then the finished assembly, whose
// tables a sink may read only there. The base class drops them all.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(const ListedLine&) {}
  virtual void diagnostic(const Diagnostic&) {}
  virtual void end(const AssemblerContext&) {}
};

// Hands everything to several sinks in turn.
class Sinks : public LineSink {
 public:
  Sinks(std::initializer_list<LineSink*> sinks) : sinks_(sinks) {}
  void add(LineSink& sink) { sinks_.push_back(&sink); }
  void line(const ListedLine& l) override;
  void diagnostic(const Diagnostic& d) override;
  void end(const AssemblerContext& ctx) override;

 private:
  std::vector<LineSink*> sinks_;
};

void runPasses(AssemblerContext& ctx, std::string_view source, LineSink& sink);

// The program files' view of a finished assembly.
Program programOf(const AssemblerContext& ctx);

// Source errors, or a program larger than the memory.
bool hasSourceFaults(const AssemblerContext& ctx);

}  // namespace nimtor
