// What a run shows of an assembly: the list file's rows and trailer, the console's error
// lines and summary; and the whole assembly of a text held in memory.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "asm/passes.hpp"

namespace nimtor {

// Writes each line's listing row to `list` and, for a faulty line, "line N error: ..."
// to `console`, flushed at once; finish() adds the list trailer and prints the memory
// line and the error count.
class ListingReport : public LineSink {
 public:
  ListingReport(std::ostream& list, std::ostream& console) : list_(list), console_(console) {}
  void line(const ListedLine& line) override;
  void finish(const AssemblerContext& ctx);

 private:
  void writeRows();

  std::ostream& list_;
  std::ostream& console_;
  // Rows go out in blocks: handing each short row to the stream costs more than
  // assembling its line.
  std::string rows_;
};

// Everything one run produces, for a source assembled entirely in memory.
struct Assembly {
  std::string list;
  std::string object;
  std::string binary;
  std::string console;  // the error lines and the summary
  std::int64_t locationCounter = 0;
  std::int64_t errorCount = 0;
  Program program;
};
Assembly assembleText(std::string_view source);

}  // namespace nimtor
