// The WebAssembly module's exports: the calls of api/playground.hpp over plain
// pointers and lengths, since the page hands over bytes (NULs and all) and needs bytes
// back for its downloads. Each call returns one block from malloc that the caller frees
// with nimtor_free: a count N, N part lengths, then the parts one after another; counts
// and lengths are uint32 in the machine's byte order (little-endian in WebAssembly).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One part: the facts JSON (api::factsJson).
std::uint8_t* nimtor_facts();

// Parts: the JSON document, the .hex, .lst, .bin and .h files, and whether it runs (JSON).
std::uint8_t* nimtor_assemble(const char* source, std::size_t size, const char* name,
                              std::size_t nameSize);

// `words`: the program words from address 0 (past `wordCount`, 0); `starts`: engine 1's
// start first. Parts: the summary JSON, the row ticks (doubles), the row levels (ten bytes
// a row), and a byte per output, 1 when it is above 0 in some row. With a `budget` (0:
// none) that the run spends, no parts: it does not fit.
std::uint8_t* nimtor_run(const std::uint16_t* words, std::size_t wordCount,
                         const std::int32_t* starts, std::size_t startCount, double seconds,
                         std::uint32_t rd, const double* triggers, std::size_t triggerCount,
                         std::uint32_t maxRows, std::uint32_t maxEvents, std::uint32_t budget);

// The light panel (api/compose_api.hpp). `name`: the light's file name. Parts: the reading
// JSON (the first `maxErrors` faults), the row ticks (doubles) and the row levels (ten bytes
// a row) of the light's target from tick 0 to `until`, at most `maxRows` rows.
std::uint8_t* nimtor_light(const char* text, std::size_t size, const char* name, std::size_t nameSize,
                           double until, std::uint32_t maxRows, std::uint32_t maxErrors);

// `tolerance`: levels, or below 0 for the default. Parts: the composed source (empty when
// none), the --json report, the report text and the errors JSON.
std::uint8_t* nimtor_compose(const char* text, std::size_t size, const char* name, std::size_t nameSize,
                             std::int32_t tolerance);

void nimtor_free(std::uint8_t* block);
}
