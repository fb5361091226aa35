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

void nimtor_free(std::uint8_t* block);
}
