// The JSON document of an assembly: the image, the tables, the listing and every
// diagnostic. Its fields are described in docs/files.md; the browser page reads it too.
#include "asm/report.hpp"
#include "output/listing.hpp"
#include "runtime/json.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

bool isHex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The address and the word a listing cell shows, as JSON values (null where it shows none).
void appendCellFields(std::string& out, std::string_view cell) {
  const std::size_t space = cell.find(' ');
  const std::string_view address = cell.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : cell.substr(space + 1);
  const std::string_view word = rest.substr(0, rest.find(' '));
  out += ",\"address\":";
  if (isHex(address)) {
    std::int64_t value = 0;
    for (char c : address) value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
    appendDecimal(out, value);
  } else {
    out += "null";
  }
  out += ",\"word\":";
  if (isHex(word)) {
    appendJsonString(out, word);
  } else {
    out += "null";
  }
}

void appendTable(std::string& out, const NameTable& table, bool engines) {
  out += '[';
  std::size_t index = 0;
  for (const NameTable::Entry& e : table.sorted()) {
    if (index != 0) out += ',';
    out += "{\"name\":";
    appendJsonString(out, e.name);
    out += ",\"address\":";
    appendDecimal(out, e.value);
    if (engines) {
      out += ",\"engine\":";
      if (index < 3) {
        appendDecimal(out, static_cast<std::int64_t>(index) + 1);
      } else {
        out += "null";
      }
    }
    out += '}';
    ++index;
  }
  out += ']';
}

}  // namespace

void JsonReport::write(std::ostream& stream, const AssemblerContext& ctx,
                       std::string_view source) const {
  std::string out = "{\"source\":";
  appendJsonString(out, source);
  out += ",\"words\":[";
  for (std::size_t i = 0; i < ctx.image.size(); ++i) {
    if (i != 0) out += ',';
    appendDecimal(out, ctx.image[i]);
  }
  out += "],\"used\":";
  appendDecimal(out, ctx.locationCounter);
  out += ",\"free\":";
  if (ctx.locationCounter <= kMemoryWords) {
    appendDecimal(out, kMemoryWords - ctx.locationCounter);
  } else {
    out += "null";
  }
  out += ",\"memory\":";
  appendJsonString(out, memoryLine(ctx.locationCounter));
  std::int64_t warnings = 0;
  for (const Found& f : found_) warnings += f.severity == Severity::Warning ? 1 : 0;
  out += ",\"errors\":";
  appendDecimal(out, ctx.errorCount);
  out += ",\"warnings\":";
  appendDecimal(out, warnings);
  out += ",\"segments\":";
  appendTable(out, ctx.segments, true);
  out += ",\"labels\":";
  appendTable(out, ctx.labels, false);
  out += ",\"listing\":[";
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    out += i == 0 ? "{\"line\":" : ",\n{\"line\":";
    appendDecimal(out, rows_[i].number);
    out += ",\"cell\":";
    appendJsonString(out, rows_[i].cell);
    appendCellFields(out, rows_[i].cell);
    out += ",\"text\":";
    appendJsonString(out, rows_[i].text);
    out += '}';
  }
  out += "],\"diagnostics\":[";
  for (std::size_t i = 0; i < found_.size(); ++i) {
    const Found& f = found_[i];
    out += i == 0 ? "{\"line\":" : ",\n{\"line\":";
    appendDecimal(out, f.line);
    out += ",\"column\":";
    appendDecimal(out, static_cast<std::int64_t>(f.column));
    out += ",\"length\":";
    appendDecimal(out, static_cast<std::int64_t>(f.length));
    out += ",\"character\":";
    appendDecimal(out, static_cast<std::int64_t>(f.character));
    out += ",\"characters\":";
    appendDecimal(out, static_cast<std::int64_t>(f.characters));
    out += f.severity == Severity::Error ? ",\"severity\":\"error\"" : ",\"severity\":\"warning\"";
    out += ",\"message\":";
    appendJsonString(out, f.message);
    out += ",\"details\":";
    appendJsonString(out, f.details);
    out += '}';
  }
  out += "]}\n";
  stream << out;
}

}  // namespace nimtor
