// The module's exports. Nothing here keeps state between calls: each result is a block
// of its own, so a page that drops a worker in the middle of a call leaks nothing it
// could reuse.
#include "api/c_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "api/compose_api.hpp"
#include "api/playground.hpp"
#include "compose/light.hpp"

namespace {

// Sizes the whole block first, so one allocation holds the header and the parts. The parts "ab"
// and "" take 14 bytes: the words 2, 2 and 0, then the two letters. Null means that malloc failed;
// an empty list still gives a block, of four bytes with the count 0.
std::uint8_t* packParts(std::initializer_list<std::string_view> parts) {
  std::size_t size = sizeof(std::uint32_t) * (1 + parts.size());
  for (std::string_view part : parts) size += part.size();
  auto* block = static_cast<std::uint8_t*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  std::uint8_t* at = block;
  const auto put = [&at](std::size_t value) {
    // The header has 32 bits for a length, so a part must stay below 4 GiB.
    const auto word = static_cast<std::uint32_t>(value);
    std::memcpy(at, &word, sizeof word);
    at += sizeof word;
  };
  put(parts.size());
  for (std::string_view part : parts) put(part.size());
  for (std::string_view part : parts) {
    // An empty view may hold a null pointer, which memcpy does not accept even for zero bytes.
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    // Parts follow one another without padding, so doubles after a JSON text can start at an odd
    // offset; a reader has to copy them out before using them as doubles.
    at += part.size();
  }
  return block;
}

template <typename T>
std::string_view bytesOf(const std::vector<T>& values) {
  // A view, not a copy: the vector must stay alive and unchanged until packParts has copied it.
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)};
}

}  // namespace

extern "C" {

std::uint8_t* nimtor_facts() {
  return packParts({nimtor::api::factsJson()});
}

std::uint8_t* nimtor_assemble(const char* source, std::size_t size, const char* name,
                              std::size_t nameSize) {
  const nimtor::api::AssembledSource a =
      nimtor::api::assembleSource({source, size}, {name, nameSize});
  return packParts({a.json, a.object, a.list, a.binary, a.header, a.run});
}

std::uint8_t* nimtor_run(const std::uint16_t* words, std::size_t wordCount,
                         const std::int32_t* starts, std::size_t startCount, double seconds,
                         std::uint32_t rd, const double* triggers, std::size_t triggerCount,
                         std::uint32_t maxRows, std::uint32_t maxEvents, std::uint32_t budget) {
  nimtor::ProgramWords image{};
  // Words beyond the image's size are dropped, and a short program leaves zeros behind it.
  std::copy_n(words, std::min(wordCount, image.size()), image.begin());
  const std::vector<std::int64_t> engineStarts(starts, starts + startCount);
  nimtor::sim::Options options;
  options.seconds = seconds;
  // The low eight bits are kept: 256 becomes 0.
  options.rd = static_cast<std::uint8_t>(rd);
  options.triggerAt.assign(triggers, triggers + triggerCount);
  // A budget of 0 leaves the default of the options in place.
  if (budget != 0) options.budget = budget;
  const nimtor::api::RunRecord run =
      nimtor::api::runProgram(image, engineStarts, options, {maxRows, maxEvents});
  // The count 0 tells a spent budget apart from a failed allocation, which gives null.
  if (run.result.end == nimtor::sim::RunEnd::Budget) return packParts({});
  // Doubles hold whole ticks exactly up to 2^53.
  std::vector<double> ticks(run.ticks.begin(), run.ticks.end());
  // The levels go out as raw bytes, so padding in a row would shift the outputs of the rows after
  // it.
  static_assert(sizeof(nimtor::sim::Levels) == nimtor::sim::kOutputCount, "rows are packed");
  std::vector<std::uint8_t> lit(run.lit.begin(), run.lit.end());
  return packParts(
      {nimtor::api::runSummaryJson(run), bytesOf(ticks), bytesOf(run.levels), bytesOf(lit)});
}

std::uint8_t* nimtor_light(const char* text, std::size_t size, const char* name, std::size_t nameSize,
                           double until, std::uint32_t maxRows, std::uint32_t maxErrors) {
  // A tick within the longest light (NaN too: every comparison with it fails).
  const double tick = until >= 0 ? std::min(until, static_cast<double>(nimtor::compose::kLongestLight)) : 0;
  // The cast drops a fraction, 12.7 becoming 12. It needs the clamp above, since converting a
  // double outside the integer's range is undefined.
  const nimtor::api::LightReading r =
      nimtor::api::readLight({text, size}, {name, nameSize}, static_cast<std::int64_t>(tick), maxRows, maxErrors);
  const std::vector<double> ticks(r.ticks.begin(), r.ticks.end());
  return packParts({r.json, bytesOf(ticks), bytesOf(r.levels)});
}

std::uint8_t* nimtor_compose(const char* text, std::size_t size, const char* name, std::size_t nameSize,
                             std::int32_t tolerance) {
  // A tolerance of 0 is a real request and is passed on; a negative one becomes an empty optional.
  const nimtor::api::ComposedLight c = nimtor::api::composeLight(
      {text, size}, {name, nameSize}, tolerance < 0 ? std::nullopt : std::optional<int>(tolerance));
  return packParts({c.source, c.report, c.text, c.errors});
}

// Takes blocks from the calls above, once each, because they come from malloc; null is accepted
// and does nothing.
void nimtor_free(std::uint8_t* block) {
  std::free(block);
}
}
