// Building an engine's program from a fitted lane. A play that ends on another level
// than it starts sets its first level again each time round; one that ends with other
// outputs mapped maps the first ones again (the fit adds that change).
#include "compose/engine.hpp"

#include <algorithm>
#include <cstdlib>

#include "compose/loops.hpp"

namespace nimtor::compose {

namespace {

bool oneOutput(Outputs o) {
  return o != 0 && (o & (o - 1)) == 0;
}
bool isAux(Outputs o) {
  return o == Outputs{1u << kAux};
}

Token token(Op op, Outputs outputs = 0, int amount = 0) {
  Token t;
  t.op = op;
  t.outputs = outputs;
  t.amount = amount;
  return t;
}

// How mapping changes are written.
enum class Mapping : std::uint8_t { Direct, Table, WrappingTable };

struct Encoded {
  std::vector<Token> setup;
  std::vector<Token> play;
  std::vector<Outputs> rows;
};

// A mapping written as one statement: mux_sel for one output, else the row's address.
Token direct(Outputs o, std::vector<Outputs>& rows, const Token& at) {
  Token t = token(oneOutput(o) ? Op::Select : Op::MapAddr, o);
  t.at = at.at;
  t.level = at.level;
  if (t.op == Op::MapAddr && std::find(rows.begin(), rows.end(), o) == rows.end()) rows.push_back(o);
  return t;
}

std::optional<Encoded> encode(const std::vector<Token>& play, Outputs first, Mapping mapping) {
  Encoded e;
  if (mapping == Mapping::Direct) {
    if (first != 0) e.setup.push_back(direct(first, e.rows, Token{}));
    for (const Token& t : play) e.play.push_back(t.op == Op::Map ? direct(t.outputs, e.rows, t) : t);
    return e;
  }
  // The table: every set of LEDs mapped, in the order they first are.
  if (!isAux(first)) e.rows.push_back(first);
  for (const Token& t : play)
    if (t.op == Op::Map && !isAux(t.outputs) && std::find(e.rows.begin(), e.rows.end(), t.outputs) == e.rows.end())
      e.rows.push_back(t.outputs);
  const int n = static_cast<int>(e.rows.size());
  if (n < 2) return std::nullopt;
  const bool wrap = mapping == Mapping::WrappingTable;
  e.setup.push_back(token(Op::MapStart, e.rows.front()));
  if (wrap) e.setup.push_back(token(Op::LdEnd, e.rows.back()));
  if (isAux(first)) e.setup.push_back(token(Op::Select, first));
  int row = 0;
  for (const Token& t : play) {
    if (t.op != Op::Map) {
      e.play.push_back(t);
      continue;
    }
    Token out = t;
    if (isAux(t.outputs)) {
      out.op = Op::Select;  // the table's row stays where it is
      e.play.push_back(out);
      continue;
    }
    const int to = static_cast<int>(std::find(e.rows.begin(), e.rows.end(), t.outputs) - e.rows.begin());
    int move = to - row;
    if (wrap) {
      for (int m : {to - row - n, to - row + n})
        if (std::abs(m) < std::abs(move)) move = m;
    }
    if (move != 0 && std::abs(move) <= 2) {
      out.op = Op::Move;
      out.amount = move;
    } else {
      out.op = Op::MapAddr;
    }
    row = to;
    e.play.push_back(out);
  }
  return e;
}

Token loop(std::int64_t count, std::vector<Token> body) {
  Token t;
  t.op = Op::Loop;
  t.count = count;
  t.at = body.empty() ? 0 : body.front().at;
  t.body = std::move(body);
  return t;
}

}  // namespace

Engine engineOf(const Lane& lane, int tolerance, bool exact, FitCache& cache) {
  const Fitted fitted = fitLane(lane, tolerance, exact, cache);
  Engine best;
  best.words = kTooMany;
  for (const Mapping mapping : {Mapping::Direct, Mapping::Table, Mapping::WrappingTable}) {
    std::optional<Encoded> e = encode(fitted.play, fitted.mapping, mapping);
    if (!e) continue;
    Engine engine;
    for (const Group& g : lane.groups) engine.outputs |= g.outputs;
    engine.rows = e->rows;
    std::vector<Token> body = std::move(e->play);
    engine.code = std::move(e->setup);
    Token first;
    first.op = Op::Set;
    first.amount = fitted.first;
    first.level = fitted.first;
    // A single play takes its first level as its first statement, where repeats of it can
    // line up with the rest; later plays set it again only when they would start elsewhere.
    const bool again = lane.plays == 1 ? fitted.first != 0 : fitted.first != fitted.last;
    if (again) {
      body.insert(body.begin(), first);
    } else if (fitted.first != 0) {
      engine.code.push_back(first);
    }
    body = compress(std::move(body), lane.plays == 1);
    Token end;
    end.op = Op::End;
    end.level = fitted.last;
    end.at = lane.period * std::max<std::int64_t>(lane.plays, 1);
    if (lane.plays == 1) {
      engine.code.insert(engine.code.end(), body.begin(), body.end());
      engine.code.push_back(end);
    } else if (!body.empty()) {
      if (lane.plays == 0 && body.size() == 1 && body[0].op == Op::Loop && body[0].count != 0) {
        std::vector<Token> inner = body[0].body;
        body = std::move(inner);  // round and round for ever is the same as the loop's body
      }
      std::int64_t rounds = lane.plays;
      while (rounds > 1 && loopWords(rounds) >= kTooMany) --rounds;
      engine.code.push_back(loop(rounds, body));
      for (std::int64_t r = rounds; r < lane.plays; ++r) engine.code.insert(engine.code.end(), body.begin(), body.end());
      if (lane.plays != 0) engine.code.push_back(end);
    } else {
      engine.code.push_back(end);
    }
    engine.words = words(engine.code) + static_cast<std::int64_t>(engine.rows.size());
    if (engine.words < best.words) best = std::move(engine);
  }
  return best;
}

}  // namespace nimtor::compose
