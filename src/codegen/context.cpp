// Label lookup with the suggestion an editor shows for a misspelt label.
#include "codegen/context.hpp"

#include "runtime/spelling.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

// A search of every label for each misspelt one is no burden for a program of 96 words;
// the bound keeps a generated source with many labels and as many faults linear.
constexpr std::size_t kMostLabelsSearched = 4096;

}  // namespace

std::optional<std::int64_t> AssemblerContext::findLabel(std::string_view name) {
  const std::optional<std::int64_t> address = labels.valueOf(name);
  if (OperandFact* fact = operand(OperandKind::Label, name, address.value_or(0)))
    fact->found = address.has_value();
  if (address) return address;
  std::string detail = "no label " + quoted(name);
  std::optional<Fix> fix;
  if (explain && labels.size() <= kMostLabelsSearched) {
    ClosestSpelling closest(name);
    for (const NameTable::Entry& e : labels.sorted()) closest.consider(e.name);
    if (const std::optional<std::string_view> best = closest.best()) {
      detail += "; did you mean " + quoted(*best) + "?";
      fix = Fix{name, std::string(*best)};
    }
  }
  fail("label not found", name, std::move(detail), std::move(fix));
  return std::nullopt;
}

}  // namespace nimtor
