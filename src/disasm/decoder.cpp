// The decoder walks kForms in their order of preference and writes each reading from the
// word's named operands, the mirror of its encoder.
#include "disasm/decoder.hpp"

#include <iterator>
#include <string_view>

#include "isa/instruction.hpp"
#include "runtime/text.hpp"

namespace nimtor {

namespace {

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

std::string dwLiteral(unsigned value) {
  const std::string hex = intToHex(value, 4);
  // A B anywhere makes a literal binary, so such words are written in binary.
  if (hex.find('B') == std::string::npos) return "0" + hex + "h";
  std::string bits;
  for (int bit = 15; bit >= 0; --bit) bits += ((value >> bit) & 1) != 0 ? '1' : '0';
  return bits + "b";
}

// trigger w123e, s123e. An empty set is left out; with both empty a lone "w" selects
// nothing and keeps the statement from lacking its operand.
void triggerSets(Statement& s, const Instruction& in) {
  const auto set = [](char kind, const TriggerSet& sources) {
    std::string text(1, kind);
    for (unsigned i = 0; i < 3; ++i)
      if (((sources.engines >> i) & 1) != 0) text += static_cast<char>('1' + i);
    if (sources.external) text += 'e';
    return text;
  };
  const std::string w = set('w', in.waitFor);
  const std::string sSet = set('s', in.sendTo);
  if (w.size() > 1 || sSet.size() == 1) s.operand(w);
  if (sSet.size() > 1) s.operand(sSet);
}

}  // namespace

std::optional<Reading> readAs(const Form& form, std::uint16_t word, const Site& site) {
  if (!writable(form, word)) return std::nullopt;
  const Instruction in = decodeAs(form, word);
  const auto variable = [](unsigned x) { return kVariableNames[x]; };
  Statement s(form);
  switch (in.op) {
    case Op::Wait:
      s.operand(stepTimeText(in.step, 1));
      break;
    case Op::RampImm: {
      const unsigned magnitude = in.increment.magnitude;
      s.operand(stepTimeText(in.step, magnitude == 0 ? 1 : magnitude));
      s.operand((in.increment.negative ? "-" : "") + std::to_string(magnitude));
      break;
    }
    case Op::RampVar:
      s.operand(variable(in.x));
      s.operand(in.step.prescale == 1 ? "1" : "0");
      s.operand((in.increment.negative ? "-" : "+") + std::string(variable(in.y)));
      break;
    case Op::SetPwmImm:
    case Op::MuxSel:
      s.operand(std::to_string(in.value));
      break;
    case Op::SetPwmVar:
      s.operand(variable(in.x));
      break;
    case Op::Ld:
    case Op::AddImm:
    case Op::SubImm:
      s.operand(variable(in.x));
      s.operand(std::to_string(in.value));
      break;
    case Op::AddVar:
    case Op::SubVar:
      s.operand(variable(in.x));
      s.operand(variable(in.y));
      s.operand(variable(in.z));
      break;
    case Op::Rst:
    case Op::Int:
    case Op::MuxClr:
    case Op::MuxMapNext:
    case Op::MuxLdNext:
    case Op::MuxMapPrev:
    case Op::MuxLdPrev:
      break;
    case Op::End:
      if (in.interrupt) s.operand("i");
      if (in.reset) s.operand("r");
      break;
    case Op::Trigger:
      triggerSets(s, in);
      break;
    case Op::BranchLoop:
      s.operand(std::to_string(in.value));
      s.label(decodeTarget(in.target, site.segmentBase), site);
      break;
    case Op::BranchVar:
      s.operand(variable(in.x));
      s.label(decodeTarget(in.target, site.segmentBase), site);
      break;
    case Op::Jne:
    case Op::Jl:
    case Op::Jge:
    case Op::Je:
      s.operand(variable(in.x));
      s.operand(variable(in.y));
      s.label(decodeSkip(in.target, site.address), site);
      break;
    case Op::MuxMapStart:
    case Op::MuxLdEnd:
    case Op::MuxLdStart:
    case Op::MuxLdAddr:
    case Op::MuxMapAddr:  // the label's address modulo 128
      s.label(in.target, site);
      break;
    case Op::Dw:
      s.operand(dwLiteral(in.value));
      break;
  }
  return s.done();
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
                               intToHex(*unfit->target, 2)
                         : "no statement gives this word";
  }
  return decoded;
}

std::string labelName(std::int64_t address) {
  std::string name = "L";  // appended rather than "L" + ...: g++ 12 warns falsely on that
  name += intToHex(address, 2);
  return name;
}

}  // namespace nimtor
