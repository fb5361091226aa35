// List file rows and trailer.
#include "output/listing.hpp"

#include <cstring>

namespace nimtor {

namespace {

constexpr std::string_view kRule = "================================";

void writeTable(OutputBuffer& out, const SortedNameList& table) {
  for (std::size_t i = 0; i < table.count(); ++i) {
    out.put(table.strings(i));
    out.put(" = ");
    out.hex(table.objects(i), 2);
    out.crlf();
  }
}

}  // namespace

void writeLinePrefix(AssemblerContext& ctx) {
  char* prefix = ctx.list.reserve(kMaxNumberText + 4);
  if (prefix == nullptr) return;
  const std::string_view digits = ctx.lineText.text(ctx.lineNumber);
  const std::size_t length = digits.size();
  const std::size_t pad = length < 3 ? 3 - length : 0;
  std::memset(prefix, ' ', pad);
  std::memcpy(prefix + pad, digits.data(), length);
  prefix[pad + length] = ' ';
  ctx.list.commit(pad + length + 1);
}

void writeBlankCell(AssemblerContext& ctx) {
  ctx.list.spaces(11);
}

void writeLabelCell(AssemblerContext& ctx) {
  ctx.list.hex(ctx.locationCounter, 2);
  ctx.list.spaces(9);
}

void writeSourceEcho(AssemblerContext& ctx, std::string_view line) {
  ctx.list.put(line);
  ctx.list.crlf();
}

void writeErrorLine(AssemblerContext& ctx) {
  ctx.list.put("error                          ^^^");
  ctx.list.put(ctx.errorMessage);
  ctx.list.crlf();
}

std::string memoryLine(const AssemblerContext& ctx) {
  if (ctx.locationCounter > kMemoryWords) return "Not enough memory";
  return "Free memory: " + IntToStr(kMemoryWords - ctx.locationCounter);
}

void writeListTrailer(AssemblerContext& ctx) {
  OutputBuffer& out = ctx.list;
  out.crlf();
  out.put(kRule);
  out.crlf();
  out.put("Labels:");
  out.crlf();
  writeTable(out, ctx.labels);
  out.crlf();
  out.put(kRule);
  out.crlf();
  out.put("Segments:");
  out.crlf();
  writeTable(out, ctx.segments);
  out.crlf();
  out.put(kRule);
  out.crlf();
  out.put(memoryLine(ctx));
  out.crlf();
  out.put("Errors: ");
  out.decimal(ctx.errorCount);
  out.crlf();
}

}  // namespace nimtor
