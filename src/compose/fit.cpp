// Fitting a lane. A run goes from an exact level at t0 to an exact level at t1, only up or
// only down; for its k-th step (one level) the band gives a window of ticks: not before
// the band's top reaches the new level (E), not after its bottom does (F). A ramp of step
// time T started at u steps at u + T, u + 2T, ...; a candidate fits when every step lands
// in its window. Windows are exact for a single track; where several tracks share an
// engine the band need not move one way, so the chosen steps are checked tick by tick
// against it and the target itself is followed where they miss.
#include "compose/fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "compose/loops.hpp"

namespace nimtor::compose {

namespace {

// A lane's band from `tick` on: the levels allowed, the level aimed at, the outputs lit.
struct Point {
  Tick tick = 0;
  int lo = 0;
  int hi = 0;
  int c = 0;
  Outputs lit = 0;
};

std::vector<Point> bandOf(const Lane& lane, int tolerance) {
  std::vector<Tick> ticks{0, lane.period};
  for (const Group& g : lane.groups)
    for (const Change& c : g.track.play) ticks.push_back(c.tick);
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  std::vector<Point> points;
  std::vector<std::size_t> at(lane.groups.size(), 0);  // each group's change in force
  for (Tick t : ticks) {
    Point p{t, 0, 255, 0, 0};
    int litLo = 0, litHi = 255, darkHi = 255, highest = 0;
    bool equal = true;
    int litLevel = -1;
    for (std::size_t gi = 0; gi < lane.groups.size(); ++gi) {
      const Group& g = lane.groups[gi];
      const std::vector<Change>& play = g.track.play;
      while (at[gi] + 1 < play.size() && play[at[gi] + 1].tick <= t) ++at[gi];
      const int y = t >= lane.period || play.empty() ? g.track.end : play[at[gi]].level;
      highest = std::max(highest, y);
      darkHi = std::min(darkHi, y + tolerance);
      if (y <= tolerance) continue;
      p.lit |= g.outputs;
      litLo = std::max(litLo, y - tolerance);
      litHi = std::min(litHi, y + tolerance);
      equal = equal && (litLevel < 0 || litLevel == y);
      litLevel = y;
    }
    if (p.lit != 0) {
      p.lo = litLo;
      p.hi = litHi;
      p.c = equal ? litLevel : (litLo + litHi) / 2;
    } else {
      p.lo = std::max(0, highest - tolerance);
      p.hi = std::min(255, darkHi);
      p.c = highest;
    }
    if (!points.empty() && points.back().lo == p.lo && points.back().hi == p.hi &&
        points.back().c == p.c && points.back().lit == p.lit)
      continue;
    points.push_back(p);
  }
  return points;
}

// The band point in force at `tick`.
const Point& bandAt(const std::vector<Point>& points, Tick tick) {
  auto after = std::upper_bound(points.begin(), points.end(), tick,
                                [](Tick t, const Point& p) { return t < p.tick; });
  return *std::prev(after);
}

Token wait(Tick ticks) {
  Token t;
  t.op = Op::Wait;
  t.ticks = ticks;
  return t;
}
Token ramp(Tick step, int steps) {
  Token t;
  t.op = Op::Ramp;
  t.ticks = step;
  t.amount = steps;
  return t;
}
Token set(int level) {
  Token t;
  t.op = Op::Set;
  t.amount = level;
  return t;
}
Token loop(std::int64_t count, std::vector<Token> body) {
  Token t;
  t.op = Op::Loop;
  t.count = count;
  t.body = std::move(body);
  return t;
}

void appendFlat(std::vector<Token>& out, const Token& t) {
  if (t.op == Op::Loop) {
    for (std::int64_t i = 0; i < t.count; ++i)
      for (const Token& b : t.body) appendFlat(out, b);
    return;
  }
  if (t.op == Op::Wait && t.ticks == 0) return;
  if (t.op == Op::Wait && !out.empty() && out.back().op == Op::Wait) {
    out.back().ticks += t.ticks;
    return;
  }
  if (t.op == Op::Ramp && !out.empty() && out.back().op == Op::Ramp && out.back().ticks == t.ticks &&
      (out.back().amount > 0) == (t.amount > 0) && std::abs(out.back().amount + t.amount) <= 255) {
    out.back().amount += t.amount;
    return;
  }
  out.push_back(t);
}

Tick duration(const Token& t) {
  switch (t.op) {
    case Op::Wait:
      return t.ticks;
    case Op::Ramp:
      return t.ticks * std::abs(t.amount);
    case Op::Loop: {
      Tick d = 0;
      for (const Token& b : t.body) d += duration(b);
      return d * t.count;
    }
    default:
      return 0;
  }
}

// The level changes tokens make from (t0, a): the last level of each tick they change.
std::vector<Change> curveOf(const std::vector<Token>& tokens, Tick t0, int a, Tick& end, int& level) {
  std::vector<Change> curve;
  Tick u = t0;
  int v = a;
  const auto at = [&](Tick tick, int value) {
    if (!curve.empty() && curve.back().tick == tick) {
      curve.back().level = value;
    } else {
      curve.push_back({tick, value});
    }
  };
  std::vector<Token> flat;
  for (const Token& t : tokens) appendFlat(flat, t);
  for (const Token& t : flat) {
    if (t.op == Op::Set) {
      v = t.amount;
      at(u, v);
    } else if (t.op == Op::Wait) {
      u += t.ticks;
    } else if (t.op == Op::Ramp) {
      const int sign = t.amount > 0 ? 1 : -1;
      for (int i = 0; i < std::abs(t.amount); ++i) {
        u += t.ticks;
        v = std::clamp(v + sign, 0, 255);
        at(u, v);
      }
    }
  }
  end = u;
  level = v;
  return curve;
}

class RunFit {
 public:
  RunFit(const std::vector<Point>& points, Tick t0, Tick t1, int a, int b, int tolerance, bool exact)
      : points_(points), t0_(t0), t1_(t1), a_(a), b_(b), d_(b > a ? 1 : -1), m_(std::abs(b - a)),
        tolerance_(tolerance), exact_(exact) {}

  std::vector<Token> fit() {
    if (m_ == 0) return {wait(t1_ - t0_)};
    windows(exact_ || tolerance_ == 0);
    std::vector<std::vector<Token>> candidates;
    if (!exact_ && tolerance_ > 0) {
      single(candidates);
      pair(candidates);
      pattern(candidates);
    }
    if (std::optional<std::vector<Token>> g = greedy()) candidates.push_back(std::move(*g));
    // Cheapest first; among equals, the order above (fewer ramps before more).
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    for (std::size_t i = 0; i < candidates.size(); ++i) order.emplace_back(cost(candidates[i]), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [words, i] : order)
      if (valid(candidates[i])) return candidates[i];
    // The target itself, step by step: always in its band.
    windows(true);
    return greedy().value_or(std::vector<Token>{});
  }

 private:
  static std::int64_t cost(const std::vector<Token>& tokens) { return words(compress(tokens, false)); }

  // E[k] and F[k] for k = 1..m.
  void windows(bool target) {
    e_.assign(static_cast<std::size_t>(m_) + 1, 0);
    f_.assign(static_cast<std::size_t>(m_) + 1, 0);
    auto i = std::upper_bound(points_.begin(), points_.end(), t0_ + 1,
                              [](Tick t, const Point& p) { return t < p.tick; });
    const std::size_t first = static_cast<std::size_t>(std::prev(i) - points_.begin());
    std::size_t pe = first, pf = first;
    const auto tickOf = [&](std::size_t p) { return std::max(points_[p].tick, t0_ + 1); };
    for (int k = 1; k <= m_; ++k) {
      const int level = a_ + d_ * k;
      // Top of the band reaches the level (up) / bottom leaves room for it (down).
      const auto early = [&](const Point& p) {
        if (target) return d_ > 0 ? p.c >= level : p.c <= level;
        return d_ > 0 ? p.hi >= level : p.lo <= level;
      };
      const auto late = [&](const Point& p) {
        if (target) return d_ > 0 ? p.c >= level : p.c <= level;
        return d_ > 0 ? p.lo >= level : p.hi <= level;
      };
      while (pe + 1 < points_.size() && points_[pe + 1].tick <= t1_ && !early(points_[pe])) ++pe;
      while (pf + 1 < points_.size() && points_[pf + 1].tick <= t1_ && !late(points_[pf])) ++pf;
      const std::size_t ku = static_cast<std::size_t>(k);
      e_[ku] = std::min(tickOf(pe), t1_);
      f_[ku] = late(points_[pf]) ? std::min(tickOf(pf), t1_) : t1_;
    }
  }

  bool inWindow(int k, Tick tick) const {
    const std::size_t ku = static_cast<std::size_t>(k);
    return tick >= e_[ku] && tick <= f_[ku];
  }

  std::vector<Token> finish(std::vector<Token> tokens, Tick end) const {
    if (end < t1_) tokens.push_back(wait(t1_ - end));
    return tokens;
  }

  void single(std::vector<std::vector<Token>>& out) const {
    for (Tick step : validSteps()) {
      Tick low = t0_, high = t1_;
      for (int k = 1; k <= m_ && low <= high; ++k) {
        const std::size_t ku = static_cast<std::size_t>(k);
        low = std::max(low, e_[ku] - k * step);
        high = std::min(high, f_[ku] - k * step);
      }
      if (low > high) continue;
      std::vector<Token> tokens;
      if (low > t0_) tokens.push_back(wait(low - t0_));
      tokens.push_back(ramp(step, d_ * m_));
      out.push_back(finish(std::move(tokens), low + m_ * step));
    }
  }

  // The valid step times just below and above the mean step, when both exist.
  std::vector<std::pair<Tick, Tick>> brackets() const {
    const double ideal = static_cast<double>(t1_ - t0_) / m_;
    std::vector<std::pair<Tick, Tick>> pairs;
    const std::vector<Tick>& steps = validSteps();
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
      if (static_cast<double>(steps[i]) <= ideal && ideal <= static_cast<double>(steps[i + 1]))
        pairs.emplace_back(steps[i], steps[i + 1]);
    return pairs;
  }

  // j steps of `first` from t0, then the rest of `second`. Step k > j lands at
  // t0 + k * second - j * (second - first), so its window bounds j; the bounds of all
  // later steps are gathered from the end once.
  void pair(std::vector<std::vector<Token>>& out) const {
    for (const auto& [lowStep, highStep] : brackets()) {
      for (const auto& [first, second] : {std::pair{lowStep, highStep}, std::pair{highStep, lowStep}}) {
        const Tick delta = second - first;
        std::vector<Tick> low(static_cast<std::size_t>(m_) + 2, std::numeric_limits<Tick>::min());
        std::vector<Tick> high(static_cast<std::size_t>(m_) + 2, std::numeric_limits<Tick>::max());
        for (int k = m_; k >= 1; --k) {
          const std::size_t ku = static_cast<std::size_t>(k);
          // E <= t0 + k * second - j * delta <= F, as bounds on j * delta
          low[ku] = std::max(low[ku + 1], t0_ + k * second - f_[ku]);
          high[ku] = std::min(high[ku + 1], t0_ + k * second - e_[ku]);
        }
        for (int j = 1; j < m_; ++j) {
          if (!inWindow(j, t0_ + j * first)) break;  // the first ramp already misses
          const Tick shift = j * delta;
          const std::size_t rest = static_cast<std::size_t>(j) + 1;
          if (shift < low[rest] || shift > high[rest]) continue;
          out.push_back(finish({ramp(first, d_ * j), ramp(second, d_ * (m_ - j))},
                               t0_ + j * first + (m_ - j) * second));
          break;
        }
      }
    }
  }

  // A cycle of ramps and holds looped from t0, and what is left of it at the end.
  void cycle(const std::vector<Token>& body, std::vector<std::vector<Token>>& out) const {
    int perCycle = 0;
    for (const Token& t : body) perCycle += t.op == Op::Ramp ? std::abs(t.amount) : 0;
    if (perCycle == 0 || perCycle > m_) return;
    // Where each step lands, walking the cycle round until the last one.
    Tick s = t0_;
    int k = 0;
    while (k < m_) {
      for (const Token& t : body) {
        if (t.op == Op::Wait) {
          s += t.ticks;
          continue;
        }
        for (int i = 0; i < std::abs(t.amount) && k < m_; ++i) {
          s += t.ticks;
          if (!inWindow(++k, s)) return;
        }
        if (k == m_) break;
      }
    }
    const int cycles = m_ / perCycle;
    int rest = m_ % perCycle;
    std::vector<Token> tokens = cycles > 1 ? std::vector<Token>{loop(cycles, body)} : body;
    for (const Token& t : body) {
      if (rest == 0) break;
      if (t.op != Op::Ramp) {
        tokens.push_back(t);
        continue;
      }
      const int n = std::min(rest, std::abs(t.amount));
      tokens.push_back(ramp(t.ticks, d_ * n));
      rest -= n;
    }
    Tick end = t0_;
    for (const Token& t : tokens) end += duration(t);  // the last round's holds too
    if (end <= t1_) out.push_back(finish(std::move(tokens), end));
  }

  void pattern(std::vector<std::vector<Token>>& out) const {
    const double ideal = static_cast<double>(t1_ - t0_) / m_;
    for (const auto& [lowStep, highStep] : brackets()) {
      // n1 steps of the shorter time and n2 of the longer: their mean near the ideal.
      for (int n1 = 1; n1 <= 64; ++n1) {
        for (int n2 = 1; n2 <= 64; ++n2) {
          if (std::min(n1, n2) > 16 || (std::max(n1, n2) > 16 && std::min(n1, n2) > 3)) continue;
          const double mean = static_cast<double>(n1 * lowStep + n2 * highStep) / (n1 + n2);
          if (std::fabs(mean - ideal) * m_ > 2.0 * (tolerance_ + 1) * ideal) continue;
          cycle({ramp(lowStep, d_ * n1), ramp(highStep, d_ * n2)}, out);
        }
      }
      // Or steps of the shorter time and a short hold.
      for (int n = 1; n <= 64 && n <= m_; ++n) {
        const double behind = n * (ideal - static_cast<double>(lowStep));
        for (Tick hold : {static_cast<Tick>(std::floor(behind)), static_cast<Tick>(std::ceil(behind))})
          if (hold >= 1) cycle({ramp(lowStep, d_ * n), wait(hold)}, out);
      }
    }
    if (ideal > 992) {
      // Slower than the longest step: a hold and one step, looped.
      for (Tick step : validSteps()) {
        if (step < 32) continue;
        const auto hold = static_cast<Tick>(std::llround(ideal - static_cast<double>(step)));
        for (Tick h : {hold - 1, hold, hold + 1})
          if (h >= 1) cycle({wait(h), ramp(step, d_)}, out);
      }
    }
  }

  // Ramp after ramp, each reaching as many steps as it can; a jump where the band moves
  // faster than one level a tick.
  std::optional<std::vector<Token>> greedy() const {
    std::vector<Token> tokens;
    Tick u = t0_;
    int k = 0;
    while (k < m_) {
      int bestSteps = 0;
      std::int64_t bestCost = kTooMany;
      Tick bestStep = 0, bestFirst = 0;
      const std::size_t next = static_cast<std::size_t>(k + 1);
      for (Tick step : validSteps()) {
        const Tick low = std::max(e_[next], u + step);
        if (low > f_[next]) continue;
        for (Tick first : {low, f_[next]}) {
          int n = 1;
          while (k + n < m_ && inWindow(k + n + 1, first + n * step)) ++n;
          // A tie-break only: a long hold costs about the same whatever its length.
          const Tick lead = first - step - u;
          const std::int64_t c = 1 + (lead < 1024 ? holdWords(lead) : 3);
          if (n > bestSteps || (n == bestSteps && c < bestCost)) {
            bestSteps = n;
            bestCost = c;
            bestStep = step;
            bestFirst = first;
          }
        }
      }
      if (bestSteps == 0) {
        if (e_[next] > u) return std::nullopt;  // windows that contradict each other
        int to = k + 1;
        while (to < m_ && e_[static_cast<std::size_t>(to + 1)] <= u) ++to;
        tokens.push_back(set(a_ + d_ * to));
        k = to;
        continue;
      }
      if (bestFirst - bestStep > u) tokens.push_back(wait(bestFirst - bestStep - u));
      tokens.push_back(ramp(bestStep, d_ * bestSteps));
      u = bestFirst + (bestSteps - 1) * bestStep;
      k += bestSteps;
    }
    return finish(std::move(tokens), u);
  }

  // Whether tokens end at t1 on b, every tick in between within the band.
  bool valid(const std::vector<Token>& tokens) const {
    Tick end = 0;
    int level = 0;
    const std::vector<Change> curve = curveOf(tokens, t0_, a_, end, level);
    if (end != t1_ || level != b_) return false;
    std::size_t p = static_cast<std::size_t>(&bandAt(points_, t0_ + 1) - points_.data());
    std::size_t i = 0;
    int v = a_;
    for (Tick t = t0_ + 1; t <= t1_;) {
      while (i < curve.size() && curve[i].tick <= t) v = curve[i++].level;
      while (p + 1 < points_.size() && points_[p + 1].tick <= t) ++p;
      if (v < points_[p].lo || v > points_[p].hi) return false;
      Tick next = t1_ + 1;
      if (i < curve.size()) next = std::min(next, curve[i].tick);
      if (p + 1 < points_.size()) next = std::min(next, points_[p + 1].tick);
      t = next;
    }
    return true;
  }

  const std::vector<Point>& points_;
  Tick t0_, t1_;
  int a_, b_, d_, m_;
  int tolerance_;
  bool exact_;
  std::vector<Tick> e_, f_;
};

// Where runs start and end: the play's ends, the anchors, and each turn of the target.
std::vector<Tick> breaksOf(const std::vector<Point>& points, const Lane& lane, int tolerance) {
  std::vector<Tick> breaks{0, lane.period};
  for (const Group& g : lane.groups)
    for (Tick a : g.anchors)
      if (a > 0 && a < lane.period) breaks.push_back(a);
  int direction = 0;
  Tick reached = 0;  // where the target last changed
  for (std::size_t i = 1; i < points.size(); ++i) {
    const int delta = points[i].c - points[i - 1].c;
    if (delta == 0) continue;
    // A jump wider than the band: held up to the tick before, so that nothing moves early
    // where a set_pwm has to jump anyway.
    if (std::abs(delta) > 2 * tolerance + 1) {
      breaks.push_back(points[i].tick - 1);
      breaks.push_back(points[i].tick);
    }
    const int d = delta > 0 ? 1 : -1;
    if (direction != 0 && d != direction) breaks.push_back(reached);
    direction = d;
    reached = points[i].tick;
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

// A step a jump overwrites in the same tick shows nothing: the last step of a ramp right
// before a jump becomes a hold (which merges with holds beside it and ends a program for
// free), and a hold of one step between a ramp and a jump becomes that ramp's next step.
std::vector<Token> tidy(const std::vector<Token>& play) {
  std::vector<Token> held;
  for (std::size_t i = 0; i < play.size(); ++i) {
    const Token& t = play[i];
    if (t.op == Op::Ramp && i + 1 < play.size() && play[i + 1].op == Op::Set) {
      const int sign = t.amount > 0 ? 1 : -1;
      if (t.amount != sign) appendFlat(held, ramp(t.ticks, t.amount - sign));
      appendFlat(held, wait(t.ticks));
      continue;
    }
    appendFlat(held, t);
  }
  std::vector<Token> out;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const Token& t = held[i];
    if (t.op == Op::Wait && i > 0 && i + 1 < held.size() && held[i + 1].op == Op::Set && !out.empty() &&
        out.back().op == Op::Ramp && out.back().ticks == t.ticks && std::abs(out.back().amount) < 255) {
      out.back().amount += out.back().amount > 0 ? 1 : -1;
      continue;
    }
    appendFlat(out, t);
  }
  return out;
}

// Sets each token's first tick and the level it leaves.
void stamp(std::vector<Token>& tokens, Tick& u, int& v) {
  for (Token& t : tokens) {
    t.at = u;
    if (t.op == Op::Set) v = t.amount;
    if (t.op == Op::Ramp) v = std::clamp(v + t.amount, 0, 255);
    if (t.op == Op::Loop) {
      for (std::int64_t i = 0; i < t.count; ++i) stamp(t.body, u, v);
    } else {
      u += duration(t);
    }
    t.level = v;
  }
}

// Splits the token running at `tick` so that a token starts there; returns its index.
std::size_t splitAt(std::vector<Token>& tokens, Tick tick) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.at >= tick) return i;
    if (t.at + duration(t) <= tick) continue;
    const Tick into = tick - t.at;
    if (t.op == Op::Wait) {
      Token rest = wait(t.ticks - into);
      t.ticks = into;
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
      return i + 1;
    }
    // A ramp: its steps so far, then the step under way cut at `tick`, then the rest.
    const int sign = t.amount > 0 ? 1 : -1;
    const int done = static_cast<int>(into / t.ticks);
    const Tick left = t.ticks - into % t.ticks;  // of the step under way, from `tick`
    std::vector<Token> parts;
    if (done > 0) parts.push_back(ramp(t.ticks, sign * done));
    if (into % t.ticks != 0) parts.push_back(wait(into % t.ticks));
    const std::size_t at = i + parts.size();
    if (into % t.ticks != 0) {
      const Tick step = validStep(left) ? left : (left >= 32 ? left / 32 * 32 : left);
      if (left > step) parts.push_back(wait(left - step));
      parts.push_back(ramp(step, sign));
      if (std::abs(t.amount) - done - 1 > 0) parts.push_back(ramp(t.ticks, sign * (std::abs(t.amount) - done - 1)));
    } else {
      parts.push_back(ramp(t.ticks, sign * (std::abs(t.amount) - done)));
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), parts.begin(), parts.end());
    return at;
  }
  return tokens.size();
}

// The mapping changes of a lane whose lit outputs change: each new set of lit outputs is
// mapped at the first token boundary after the last set went dark.
void addMapping(std::vector<Token>& play, const std::vector<Point>& points, const Lane& lane,
                Fitted& fitted) {
  struct Lit {
    Tick start, end;  // end: the first tick it is no longer lit
    Outputs outputs;
  };
  std::vector<Lit> lit;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Tick end = i + 1 < points.size() ? points[i + 1].tick : lane.period + 1;
    if (points[i].lit == 0) continue;
    if (!lit.empty() && lit.back().outputs == points[i].lit && lit.back().end == points[i].tick) {
      lit.back().end = end;
    } else {
      lit.push_back({points[i].tick, end, points[i].lit});
    }
  }
  if (lit.empty()) return;
  fitted.mapping = lit.front().outputs;
  Outputs current = fitted.mapping;
  struct Switch {
    Tick from, to;
    Outputs outputs;
  };
  std::vector<Switch> changes;
  for (std::size_t i = 1; i < lit.size(); ++i) {
    if (lit[i].outputs == current) continue;
    changes.push_back({lit[i - 1].end, lit[i].start, lit[i].outputs});
    current = lit[i].outputs;
  }
  if (lane.plays != 1 && current != fitted.mapping) {
    changes.push_back({lit.back().end, lane.period, fitted.mapping});
    current = fitted.mapping;
  }
  fitted.lastMapping = current;
  for (const Switch& c : changes) {
    Tick u = 0;
    int v = fitted.first;
    stamp(play, u, v);
    std::size_t i = 0;
    while (i < play.size() && play[i].at < c.from) ++i;
    if (i == play.size() ? lane.period > c.to : play[i].at > c.to) {
      i = splitAt(play, c.from);
      u = 0;
      v = fitted.first;
      stamp(play, u, v);
    }
    Token map;
    map.op = Op::Map;
    map.outputs = c.outputs;
    play.insert(play.begin() + static_cast<std::ptrdiff_t>(i), map);
  }
}

std::int64_t gcd(std::int64_t a, std::int64_t b) {
  return b == 0 ? a : gcd(b, a % b);
}

// A track played out over one play of a longer frame: its own plays in turn, then its end
// held. False when that takes more changes than the budget left.
bool playOut(const Track& track, Tick frame, std::int64_t plays, std::size_t& budget, Track& out) {
  out.period = frame;
  out.plays = plays;
  out.end = track.end;
  out.play.clear();
  TrackCursor cursor(track, frame - 1);
  out.play.push_back({0, cursor.level()});
  while (cursor.next() < frame) {
    if (budget == 0) return false;
    --budget;
    const Tick at = cursor.next();
    cursor.advance();
    out.play.push_back({at, cursor.level()});
  }
  return true;
}

}  // namespace

std::optional<Lane> laneOf(const std::vector<Group>& groups) {
  Lane lane;
  bool anyForever = false, anyFinite = false;
  Tick period = 0;
  std::int64_t plays = 1;
  bool aligned = true;
  for (const Group& g : groups) {
    if (g.track.period == 0) continue;
    if (forever(g.track)) {
      anyForever = true;
    } else {
      anyFinite = true;
    }
    if (period == 0) {
      period = g.track.period;
      plays = g.track.plays;
    } else if (g.track.period != period || g.track.plays != plays) {
      aligned = false;
    }
  }
  if (anyForever && anyFinite) return std::nullopt;
  Tick frame = period;
  if (!aligned) {
    if (anyForever) {
      frame = 1;
      Tick longest = 0;
      for (const Group& g : groups) {
        if (g.track.period == 0) continue;
        longest = std::max(longest, g.track.period);
        frame = frame / gcd(frame, g.track.period) * g.track.period;
        if (frame > 64 * longest) return std::nullopt;
      }
      plays = 0;
    } else {
      frame = 0;
      for (const Group& g : groups) frame = std::max(frame, finish(g.track));
      plays = 1;
    }
  }
  lane.period = frame;
  lane.plays = frame == 0 ? 1 : plays;
  std::size_t budget = 2'000'000;
  for (const Group& g : groups) {
    Group out = g;
    if (frame > 0 && (g.track.period != frame || g.track.plays != lane.plays)) {
      if (!playOut(g.track, frame, lane.plays, budget, out.track)) return std::nullopt;
      out.anchors.clear();
      if (g.track.period > 0) {
        const Tick span = forever(g.track) ? frame : finish(g.track);
        for (Tick base = 0; base < span; base += g.track.period)
          for (Tick a : g.anchors)
            if (base + a <= frame) out.anchors.push_back(base + a);
      }
      std::sort(out.anchors.begin(), out.anchors.end());
      out.anchors.erase(std::unique(out.anchors.begin(), out.anchors.end()), out.anchors.end());
    }
    lane.groups.push_back(std::move(out));
  }
  return lane;
}

std::optional<Tick> conflict(const Group& a, const Group& b, int tolerance, Tick end) {
  const bool aux = ((a.outputs | b.outputs) >> kAux & 1) != 0;
  TrackCursor x(a.track, end), y(b.track, end);
  for (Tick t = 0; t <= end;) {
    const int ya = x.level(), yb = y.level();
    if (ya > tolerance && yb > tolerance && (aux || std::abs(ya - yb) > 2 * tolerance)) return t;
    t = std::min(x.next(), y.next());
    if (x.next() == t) x.advance();
    if (y.next() == t) y.advance();
  }
  return std::nullopt;
}

Fitted fitLane(const Lane& lane, int tolerance, bool exact, FitCache& cache) {
  Fitted fitted;
  Outputs all = 0;
  for (const Group& g : lane.groups) all |= g.outputs;
  fitted.mapping = fitted.lastMapping = lane.groups.size() == 1 ? all : 0;
  const std::vector<Point> points = bandOf(lane, tolerance);
  fitted.first = points.front().c;
  fitted.last = bandAt(points, lane.period).c;
  if (lane.period == 0) {
    if (lane.groups.size() > 1) fitted.mapping = fitted.lastMapping = points.front().lit;
    return fitted;
  }
  const std::vector<Tick> breaks = breaksOf(points, lane, tolerance);
  // A run's fit depends only on its band from its start on: repeats of one shape (each play
  // of a track played out into a longer frame, each pulse of a levels file, the same output
  // in another lane) are fitted once.
  const auto fitRun = [&](Tick t0, Tick t1, int a, int b) {
    std::vector<std::int64_t> shape{exact ? 1 : 0, t1 - t0, a, b};
    for (std::size_t p = static_cast<std::size_t>(&bandAt(points, t0 + 1) - points.data());
         p < points.size() && points[p].tick <= t1; ++p) {
      const Point& q = points[p];
      shape.insert(shape.end(), {std::max(q.tick, t0 + 1) - t0, q.lo, q.hi, q.c});
    }
    auto known = cache.find(shape);
    if (known == cache.end()) known = cache.emplace(shape, RunFit(points, t0, t1, a, b, tolerance, exact).fit()).first;
    return known->second;
  };
  std::vector<Token> play;
  // A run may start where the one before made its last step rather than at its own first
  // tick, when the tolerance lets it: the hold between them then costs nothing.
  Tick start = 0;
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    const Tick t0 = breaks[i], t1 = breaks[i + 1];
    const int a = bandAt(points, t0).c, b = bandAt(points, t1).c;
    std::vector<Token> tokens = fitRun(t0, t1, a, b);
    if (start < t0) {
      tokens.insert(tokens.begin(), wait(t0 - start));
      if (!exact && tolerance > 0) {
        std::vector<Token> early = fitRun(start, t1, a, b);
        if (!early.empty() && words(compress(early, false)) < words(compress(tokens, false))) tokens = std::move(early);
      }
    }
    // What the run holds at its end is left to the next one.
    start = t1;
    while (!tokens.empty() && tokens.back().op == Op::Wait) {
      start -= tokens.back().ticks;
      tokens.pop_back();
    }
    for (const Token& t : tokens) appendFlat(play, t);
  }
  if (start < lane.period) appendFlat(play, wait(lane.period - start));
  play = tidy(play);
  Tick u = 0;
  int v = fitted.first;
  stamp(play, u, v);
  if (lane.groups.size() > 1) {
    addMapping(play, points, lane, fitted);
    u = 0;
    v = fitted.first;
    stamp(play, u, v);
  }
  fitted.play = std::move(play);
  return fitted;
}

}  // namespace nimtor::compose
