// Writing composed engines as text. A loop's label stands on the first statement of its
// body; nested loops share it, each level branching back to the same word.
#include "compose/source.hpp"

#include <cstdlib>

#include "isa/operand_codes.hpp"

namespace nimtor::compose {

namespace {

StepTime stepOf(Tick ticks) {
  // Expects a step that validStep accepts, since the division drops any remainder: 64 gives {1, 2}
  // exactly, but 100 would come out as {1, 3}, which is 96 ticks.
  return ticks <= 31 ? StepTime{0, static_cast<unsigned>(ticks)} : StepTime{1, static_cast<unsigned>(ticks / 32)};
}

// The name depends on the mask alone, so the label on a table row and the operands that refer to
// it agree without being passed around. Outputs 1 and 3 give map13.
std::string rowName(Outputs outputs) {
  std::string name = "map";
  for (std::size_t o = 0; o < kOutputs; ++o)
    if ((outputs >> o & 1) != 0) name += std::to_string(o + 1);
  return name;
}

std::string mapWord(Outputs outputs) {
  std::string bits;
  for (int o = 8; o >= 0; --o) {
    // Zeros before the highest set bit are dropped: LEDs 1 and 3 give 101b, and a mask with none
    // of these bits gives 0b.
    if (bits.empty() && (outputs >> o & 1) == 0) continue;
    bits += (outputs >> o & 1) != 0 ? '1' : '0';
  }
  return (bits.empty() ? "0" : bits) + "b";
}

std::string ledNumber(Outputs outputs) {
  // Takes the lowest set bit, so it suits masks of a single output; aux is written as 16 instead
  // of its index plus one.
  for (std::size_t o = 0; o < kOutputs; ++o)
    if ((outputs >> o & 1) != 0) return o == kAux ? "16" : std::to_string(o + 1);
  return "0";
}

class Writer {
 public:
  std::string text;

  void comment(const std::string& line) { text += "; " + line + "\n"; }
  void raw(const std::string& line) { text += line + "\n"; }

  // Labels wait in pending_ until a statement comes, so each label() needs a statement() after it
  // or the name is never written. When several wait, as when a loop's body begins with another
  // loop, all but the last get lines of their own.
  void statement(const std::string& words, const std::string& note) {
    for (std::size_t i = 0; i + 1 < pending_.size(); ++i) text += pending_[i] + ":\n";
    std::string line;
    // The label, its colon and at least one space must fit before column 8: loop10 has 6
    // characters and shares the line, loop100 has 7 and stands above it.
    if (!pending_.empty() && pending_.back().size() + 1 < 8) {
      line = pending_.back() + ":";
    } else if (!pending_.empty()) {
      text += pending_.back() + ":\n";
    }
    pending_.clear();
    line.resize(8, ' ');
    line += words;
    if (!note.empty()) {
      if (line.size() < 32) line.resize(32, ' ');
      // A statement that already reaches column 32 was not padded, so it needs a space before the
      // semicolon.
      line += (line.back() == ' ' ? "; " : " ; ") + note;
    }
    text += line + "\n";
  }

  void label(const std::string& name) { pending_.push_back(name); }
  // The counter runs on through all engines, so no loop name is used twice in one source.
  std::string newLoop() { return "loop" + std::to_string(++loops_); }

  void tokens(const std::vector<Token>& tokens) {
    for (const Token& t : tokens) token(t);
  }

  void token(const Token& t) {
    const std::string when = secondsText(t.at) + " s: ";
    switch (t.op) {
      case Op::Set:
        statement("set_pwm " + std::to_string(t.amount), when + "jump to " + std::to_string(t.amount));
        break;
      case Op::Wait:
        hold(t);
        break;
      case Op::Ramp: {
        // A ramp's ticks are the time for one level, so the whole ramp lasts ticks times steps: 4
        // ticks and an amount of -128 take 512 ticks, or 0.25 s.
        const int steps = std::abs(t.amount);
        statement("ramp " + stepTimeText(stepOf(t.ticks), static_cast<unsigned>(steps)) + ", " +
                      std::to_string(t.amount),
                  when + (t.amount > 0 ? "up" : "down") + " to " + std::to_string(t.level) + " in " +
                      secondsText(t.ticks * steps) + " s");
        break;
      }
      case Op::Map:
      case Op::Select:
        statement(t.outputs == 0 ? "mux_clr" : "mux_sel " + ledNumber(t.outputs), when + "drive " + outputsText(t.outputs));
        break;
      case Op::MapAddr:
        statement("mux_map_addr " + rowName(t.outputs), when + "drive " + outputsText(t.outputs));
        break;
      case Op::Move: {
        const bool on = t.amount > 0;
        // A move by two rows takes an extra statement that only passes a row; the next one drives
        // the outputs. This matches words(), which charges a move its absolute amount.
        if (std::abs(t.amount) == 2) statement(on ? "mux_ld_next" : "mux_ld_prev", when + (on ? "past a row" : "back past a row"));
        statement(on ? "mux_map_next" : "mux_map_prev",
                  when + (on ? "on along the table: " : "back along the table: ") + outputsText(t.outputs));
        break;
      }
      case Op::MapStart:
        statement("mux_map_start " + rowName(t.outputs), "the table starts at " + rowName(t.outputs) + ": drive " + outputsText(t.outputs));
        break;
      case Op::LdEnd:
        statement("mux_ld_end " + rowName(t.outputs), "and ends at " + rowName(t.outputs) + ": past it, back to its start");
        break;
      case Op::Loop:
        loop(t);
        break;
      case Op::End:
        statement("end", when + "stay at " + std::to_string(t.level));
        break;
    }
  }

 private:
  // The branches that run `body` `count` times (0: for ever), all back to `name`.
  void branches(const std::string& name, std::int64_t count, const std::string& note) {
    // Branch 0 means for ever, so a count of 1, which would also be written as branch 0, must not
    // be passed in.
    if (count == 0) {
      statement("branch 0, " + name, note + ", for ever");
      return;
    }
    const std::vector<std::int64_t> levels = loopLevels(count);
    std::int64_t runs = 1;
    // The body has run once before a branch is reached, so each operand is one less than its
    // level. For 1000 rounds the levels are 20 and 50: branch 19 makes 20 runs, then branch 49
    // back to the same label makes 1000.
    for (std::int64_t level : levels) {
      runs *= level;
      const std::string times = note + ", " + std::to_string(runs) + " times in all";
      if (level <= 64) {
        statement("branch " + std::to_string(level - 1) + ", " + name, times);
      } else {
        // A level above 64 goes through ra, loaded right before its branch, so two long levels can
        // share the register.
        statement("ld ra, " + std::to_string(level - 1), "");
        statement("branch ra, " + name, times);
      }
    }
  }

  void loop(const Token& t) {
    const std::string name = newLoop();
    // The label is set before the body is written so that it lands on the body's first statement;
    // an empty body would leave it to the branch.
    label(name);
    tokens(t.body);
    branches(name, t.count, "again from " + secondsText(t.at) + " s");
  }

  void hold(const Token& t) {
    const std::string what = secondsText(t.at) + " s: hold " + std::to_string(t.level) + " for " +
                             secondsText(t.ticks) + " s";
    bool first = true;
    // Each piece is a single wait or a loop of one wait, and only the first carries the note for
    // the whole hold. 3000 ticks become 992 three times in a loop, then a wait of 24.
    for (const HoldPiece& p : holdPlan(t.ticks)) {
      const std::string wait = "wait " + stepTimeText(stepOf(p.step), 1);
      const std::string note = first ? what : "";
      first = false;
      if (p.repeats == 1) {
        statement(wait, note);
        continue;
      }
      const std::string name = newLoop();
      label(name);
      statement(wait, note);
      branches(name, p.repeats, "the hold");
    }
  }

  std::vector<std::string> pending_;
  int loops_ = 0;
};

}  // namespace

std::string writeSource(const std::vector<Engine>& engines, const std::vector<std::string>& header) {
  Writer w;
  for (const std::string& line : header) w.comment(line);
  for (std::size_t e = 0; e < engines.size(); ++e) {
    const Engine& engine = engines[e];
    const std::string number = std::to_string(e + 1);
    w.raw("");
    w.comment("engine " + number + ": " + outputsText(engine.outputs) + ", " + std::to_string(engine.words) +
              (engine.words == 1 ? " word" : " words"));
    w.raw(".segment engine" + number);
    w.tokens(engine.code);
    // Rows follow the code in the order given, each under the name that the mux operands use.
    for (Outputs row : engine.rows) {
      w.label(rowName(row));
      w.statement("dw " + mapWord(row), "map row: " + outputsText(row));
    }
  }
  return w.text;
}

}  // namespace nimtor::compose
