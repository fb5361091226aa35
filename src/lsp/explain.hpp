// What the editor shows of a statement, a time, a number or a map row: sentences written
// from the decoded word and the analysis, never from the source text again.
#pragma once

#include <cstdint>
#include <string>

#include "asm/analysis.hpp"
#include "isa/instruction.hpp"

namespace nimtor::lsp {

// What an engine does with `in`, standing at `address` in a segment that starts at
// `segmentBase`, as one sentence.
std::string explainInstruction(const Instruction& in, std::int64_t address,
                               std::int64_t segmentBase);

// A time of `ticks` ticks: exact seconds, as a time operand is written ("0.296875").
std::string secondsOf(std::int64_t ticks);

// What a wait or ramp takes, beside the time written: ticks, seconds and how far off.
std::string explainTiming(const Timing& timing);

// A value in decimal, hexadecimal and binary: "200 = C8h = 11001000b".
std::string explainNumber(std::int64_t value);

// The LEDs a map row lights: "LEDs 1, 2 and 3", "no LED".
std::string ledsOf(std::uint16_t row);

}  // namespace nimtor::lsp
