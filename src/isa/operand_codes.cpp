// Step times: the two conversions between seconds and (prescale, count).
#include "isa/operand_codes.hpp"

#include <cmath>

#include "runtime/text.hpp"

namespace nimtor {

namespace {

// Expects a product from 0 to below 32. Rounding can still reach 32, which five bits cannot hold,
// so it becomes 31: 0.0155 s at 2048 steps per second is 31.744, rounds to 32 and is stored as 31.
unsigned stepCount(double product) {
  // Products stay below 32 steps, so the cast cannot overflow.
  const auto whole = static_cast<std::int64_t>(roundTo(product, 0));
  const auto count = static_cast<unsigned>(whole & 0xFFFF);
  return count >= 32 ? 31 : count;
}

}  // namespace

// Times under 1/64 s take the fine prescale and the rest below 0.5 s the coarse one, whose count
// is then at least 1. Negative times, NaN and 0.5 or more give nullopt.
std::optional<StepTime> encodeStepTime(float seconds) {
  constexpr float kFineLimit = 1.0f / 64;
  if (!(seconds < 0) && seconds < kFineLimit)
    return StepTime{0, stepCount(static_cast<double>(seconds) * 2048)};
  if (!(seconds < 0) && seconds < 0.5f)
    return StepTime{1, stepCount(static_cast<double>(seconds) * 64)};
  return std::nullopt;
}

std::string stepTimeText(StepTime time, unsigned steps) {
  // count / 2048 or count / 64 seconds: k fractional binary digits are k decimal ones.
  const unsigned fractionBits = time.prescale == 1 ? 6 : 11;
  const std::uint64_t numerator = std::uint64_t{time.count} * steps;
  std::string text = std::to_string(numerator >> fractionBits);
  std::uint64_t fraction = numerator & ((std::uint64_t{1} << fractionBits) - 1);
  if (fraction == 0) return text;
  // Since n/2^k equals n*5^k/10^k, 3/2048 becomes 146484375, which is padded to 11 digits and
  // gives 0.00146484375.
  for (unsigned i = 0; i < fractionBits; ++i) fraction *= 5;  // now over 10^k
  std::string digits = std::to_string(fraction);
  digits.insert(0, fractionBits - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  return text + "." + digits;
}

namespace {

constexpr bool countsFollowTheirPrescale() {
  for (const Form* form : kForms)
    for (std::size_t i = 0; i < form->fields.size(); ++i)
      if (form->fields[i].kind == Slot::StepCount &&
          (i == 0 || form->fields[i - 1].kind != Slot::Prescale))
        return false;
  return true;
}
static_assert(countsFollowTheirPrescale());

}  // namespace

bool writable(const Form& form, std::uint16_t word) {
  if (!matches(form, word)) return false;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const Field& f = form.fields[i];
    const unsigned value = unpack(f, word);
    // Refusing 0x4000 as a wait lets statementForm go on to set_pwm 0.
    if (f.kind == Slot::StepCount && value == 0 && i > 0 && unpack(form.fields[i - 1], word) == 1)
      return false;  // the prescale field comes right before its count
    if (f.kind == Slot::Increment && decodeIncrement(value).negative &&
        decodeIncrement(value).magnitude == 0)
      return false;
    if (f.kind == Slot::Led && !ledNumberAccepted(value)) return false;
  }
  return true;
}

// The first writable form in kForms order wins, and kDw at the end accepts every word. Whether a
// target can be reached is not checked here.
const Form& statementForm(std::uint16_t word) {
  for (const Form* form : kForms)
    if (writable(*form, word)) return *form;
  return kDw;
}

}  // namespace nimtor
