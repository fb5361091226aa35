// Operand codes that are not plain numbers, each written as an encode/decode pair so
// that the encoders, the decoder and the simulator read a field the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "isa/isa.hpp"

namespace nimtor {

// A step time: `count` steps of 1/2048 s, or of 1/64 s (32 ticks) with the prescale bit.
// Times below 1/64 s take the fine steps, times up to 0.5 s the coarse ones.
struct StepTime {
  unsigned prescale = 0;
  unsigned count = 0;
  friend bool operator==(const StepTime&, const StepTime&) = default;
};

// Nothing for a time below 0 or of 0.5 s and more ("too long time"); an exact half step
// rounds away from zero, and 31.5 steps or more give 31.
std::optional<StepTime> encodeStepTime(float seconds);

// The time of `steps` steps of `time`, as the exact decimal of that binary fraction, so
// that it reads back to the same step time.
std::string stepTimeText(StepTime time, unsigned steps);

// Ticks of 1/2048 s in one step.
constexpr std::int64_t stepTicks(StepTime time) {
  return std::int64_t{time.count} * (time.prescale == 1 ? 32 : 1);
}

// ramp's increment: a magnitude up to 255 in bits 7-0 and the sign in bit 8.
struct Increment {
  bool negative = false;
  unsigned magnitude = 0;
  friend bool operator==(const Increment&, const Increment&) = default;
};
constexpr std::optional<unsigned> encodeIncrement(std::int64_t value) {
  if (value <= -256 || value >= 256) return std::nullopt;
  return value < 0 ? 0x100 | static_cast<unsigned>(-value) : static_cast<unsigned>(value);
}
constexpr Increment decodeIncrement(unsigned code) {
  return {(code & 0x100) != 0, code & 0xFF};
}

// branch: the label's distance from the start of its segment, modulo 128.
constexpr unsigned encodeTarget(std::int64_t label, std::int64_t segmentBase) {
  return static_cast<unsigned>((label - segmentBase) & 0x7F);
}
constexpr std::int64_t decodeTarget(unsigned field, std::int64_t segmentBase) {
  return segmentBase + field;
}

// Conditional jumps: the words skipped after the jump, from the label's address modulo
// 128. The field holds 0 to 31; a count outside that is the encoder's message.
inline constexpr std::int64_t kMaxSkip = 31;
constexpr std::int64_t encodeSkip(std::int64_t label, std::int64_t jumpAddress) {
  return (label & 0x7F) - jumpAddress - 1;
}
constexpr std::int64_t decodeSkip(unsigned field, std::int64_t jumpAddress) {
  return jumpAddress + 1 + field;
}

// Multiplexer statements name a label by its absolute address, cut to 7 bits.
constexpr unsigned encodeAddress(std::int64_t label) {
  return static_cast<unsigned>(label & 0x7F);
}

// mux_sel: 1 to 9 select one LED, 16 the aux output, 0 none.
inline constexpr unsigned kAuxLed = 16;
constexpr bool ledNumberAccepted(unsigned n) {
  return n <= 9 || n == kAuxLed;
}

// Whether `word` is a word that some statement of `form` writes: it matches the form and
// every field holds a value an operand can give (no coarse step count of 0, no negative
// zero increment, no LED number mux_sel refuses). Labels are not judged here.
bool writable(const Form& form, std::uint16_t word);

// The statement an engine runs `word` as: the first writable form in kForms' order of
// preference; kDw when no statement gives the word.
const Form& statementForm(std::uint16_t word);

}  // namespace nimtor
