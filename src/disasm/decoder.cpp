// The decoder walks kForms in their order of preference. Forms whose fields are one
// operand each are written by one loop; the five whose operands combine fields (a time
// from prescale, count and increment, a signed variable, flag letters) have readers of
// their own, each the mirror of its encoder.
#include "disasm/decoder.hpp"

#include <iterator>
#include <string_view>

#include "isa/operand_codes.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

// The positions the irregular readers take their fields from.
static_assert(kWait.fields[0].kind == Slot::Prescale && kWait.fields[1].kind == Slot::StepCount);
static_assert(kRampImm.fields[0].kind == Slot::Prescale &&
              kRampImm.fields[1].kind == Slot::StepCount &&
              kRampImm.fields[2].kind == Slot::Increment && kRampImm.fields[2].width == 9);
static_assert(kRampVar.fields[0].kind == Slot::Var && kRampVar.fields[1].kind == Slot::Prescale &&
              kRampVar.fields[2].kind == Slot::Sign && kRampVar.fields[3].kind == Slot::Var);
static_assert(kEnd.fields[0].shift == 12 && kEnd.fields[1].shift == 11);  // i, then r
static_assert(kTrigger.fields[0].kind == Slot::Flag && kTrigger.fields[1].kind == Slot::Selectors &&
              kTrigger.fields[2].kind == Slot::Flag && kTrigger.fields[3].kind == Slot::Selectors &&
              kTrigger.fields[0].shift > kTrigger.fields[2].shift);  // w set, then s set
static_assert(kForms[std::size(kForms) - 1] == &kDw, "dw takes every word, so it comes last");

// A statement built operand by operand: "mnemonic a, b, c".
class Statement {
 public:
  explicit Statement(const Form& form) {
    reading_.form = &form;
    reading_.text = form.mnemonic;
  }
  void operand(std::string_view text) {
    reading_.text += count_++ == 0 ? " " : ", ";
    reading_.text += text;
  }
  // A label operand for address `wanted`, placed at the first address a label can take
  // that the encoder turns into the same field.
  void label(std::int64_t wanted, const Site& site) {
    std::int64_t address = wanted;
    if (wanted < 0 || wanted > site.labelLimit) {
      const std::int64_t low = (wanted % 128 + 128) % 128;
      if (low <= site.labelLimit) {
        address = low;
      } else {
        reading_.labelFits = false;
      }
    }
    reading_.target = address;
    operand(labelName(address));
  }
  Reading done() { return std::move(reading_); }

 private:
  Reading reading_;
  int count_ = 0;
};

unsigned field(const Form& form, std::size_t index, std::uint16_t word) {
  return unpack(form.fields[index], word);
}

std::string dwLiteral(unsigned value) {
  const std::string hex = IntToHex(value, 4);
  // A B anywhere makes a literal binary, so such words are written in binary.
  if (hex.find('B') == std::string::npos) return "0" + hex + "h";
  std::string bits;
  for (int bit = 15; bit >= 0; --bit) bits += ((value >> bit) & 1) != 0 ? '1' : '0';
  return bits + "b";
}

// wait t and ramp t, i. Step count 0 at the coarse prescale and a negative zero
// increment come from no statement.
std::optional<Reading> readTiming(const Form& form, std::uint16_t word) {
  const unsigned prescale = field(form, 0, word);
  const unsigned count = field(form, 1, word);
  if (prescale == 1 && count == 0) return std::nullopt;
  Statement s(form);
  if (&form == &kWait) {
    s.operand(stepTimeText({prescale, count}, 1));
    return s.done();
  }
  const Increment increment = decodeIncrement(field(form, 2, word));
  if (increment.negative && increment.magnitude == 0) return std::nullopt;
  s.operand(stepTimeText({prescale, count}, increment.magnitude == 0 ? 1 : increment.magnitude));
  std::string signedMagnitude = increment.negative ? "-" : "";
  signedMagnitude += std::to_string(increment.magnitude);
  s.operand(signedMagnitude);
  return s.done();
}

// ramp x, p, +y / ramp x, p, -y
Reading readRampVariable(std::uint16_t word) {
  Statement s(kRampVar);
  s.operand(kVariableNames[field(kRampVar, 0, word)]);
  s.operand(field(kRampVar, 1, word) == 1 ? "1" : "0");
  std::string second = field(kRampVar, 2, word) == 1 ? "-" : "+";
  second += kVariableNames[field(kRampVar, 3, word)];
  s.operand(second);
  return s.done();
}

// end, end i, end r, end i, r
Reading readEnd(std::uint16_t word) {
  Statement s(kEnd);
  if (field(kEnd, 0, word) == 1) s.operand("i");
  if (field(kEnd, 1, word) == 1) s.operand("r");
  return s.done();
}

// trigger w123e, s123e. An empty set is left out; with both empty a lone "w" selects
// nothing and keeps the statement from lacking its operand.
Reading readTrigger(std::uint16_t word) {
  const auto set = [word](char kind, std::size_t flag, std::size_t selectors) {
    std::string text(1, kind);
    const unsigned chosen = field(kTrigger, selectors, word);
    for (unsigned i = 0; i < 3; ++i)
      if (((chosen >> i) & 1) != 0) text += static_cast<char>('1' + i);
    if (field(kTrigger, flag, word) == 1) text += 'e';
    return text;
  };
  Statement s(kTrigger);
  const std::string w = set('w', 0, 1);
  const std::string sSet = set('s', 2, 3);
  if (w.size() > 1 || sSet.size() == 1) s.operand(w);
  if (sSet.size() > 1) s.operand(sSet);
  return s.done();
}

// Every other form: its fields in order, one operand each.
std::optional<Reading> readFields(const Form& form, std::uint16_t word, const Site& site) {
  Statement s(form);
  for (const Field& f : form.fields) {
    const unsigned value = unpack(f, word);
    switch (f.kind) {
      case Slot::None:
        break;
      case Slot::Var:
        s.operand(kVariableNames[value]);
        break;
      case Slot::Byte:
      case Slot::Loops:
        s.operand(std::to_string(value));
        break;
      case Slot::Led:
        if (!ledNumberAccepted(value)) return std::nullopt;
        s.operand(std::to_string(value));
        break;
      case Slot::Word:
        s.operand(dwLiteral(value));
        break;
      case Slot::Target:
        s.label(decodeTarget(value, site.segmentBase), site);
        break;
      case Slot::Skip:
        s.label(decodeSkip(value, site.address), site);
        break;
      case Slot::Address:  // the label's address modulo 128
        s.label(value, site);
        break;
      default:  // the combined operands have readers of their own
        return std::nullopt;
    }
  }
  return s.done();
}

}  // namespace

std::optional<Reading> readAs(const Form& form, std::uint16_t word, const Site& site) {
  if (!matches(form, word)) return std::nullopt;
  if (&form == &kWait || &form == &kRampImm) return readTiming(form, word);
  if (&form == &kRampVar) return readRampVariable(word);
  if (&form == &kEnd) return readEnd(word);
  if (&form == &kTrigger) return readTrigger(word);
  return readFields(form, word, site);
}

const Form& statementForm(std::uint16_t word) {
  for (const Form* form : kForms)
    if (readAs(*form, word, Site{})) return *form;  // a misplaced label still gives a reading
  return kDw;
}

Decoded decodeWord(std::uint16_t word, const Site& site) {
  Decoded decoded;
  std::optional<Reading> unfit;  // the first reading whose label cannot be placed
  bool chosen = false;
  for (const Form* form : kForms) {
    std::optional<Reading> reading = readAs(*form, word, site);
    if (!reading) continue;
    if (!reading->labelFits) {
      if (!unfit) unfit = std::move(reading);
    } else if (!chosen) {
      decoded.chosen = std::move(*reading);
      chosen = true;
    } else if (form != &kDw) {
      decoded.others.push_back(std::move(reading->text));
    }
  }
  if (decoded.chosen.form == &kDw) {
    decoded.note = unfit ? "would be " + unfit->text + ", but no label can stand at " +
                               IntToHex(*unfit->target, 2)
                         : "no statement gives this word";
  }
  return decoded;
}

std::string labelName(std::int64_t address) {
  std::string name = "L";  // appended rather than "L" + ...: g++ 12 warns falsely on that
  name += IntToHex(address, 2);
  return name;
}

}  // namespace nimtor
