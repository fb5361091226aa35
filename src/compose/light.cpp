// Reading a light's tracks at a tick, and the texts its messages share.
#include "compose/light.hpp"

#include <algorithm>
#include <cstdio>

namespace nimtor::compose {

// upper_bound finds the first change later than tick, so the one before it is in force, and a
// change counts from its own tick on. With changes at 0 and 10, tick 9 reads the first and tick 10
// the second.
int playLevel(const Track& track, Tick tick) {
  if (tick >= track.period || track.play.empty()) return track.end;
  const auto after = std::upper_bound(track.play.begin(), track.play.end(), tick,
                                      [](Tick t, const Change& c) { return t < c.tick; });
  return after == track.play.begin() ? track.end : std::prev(after)->level;
}

bool forever(const Track& track) {
  return track.plays == 0 && track.period > 0;
}

Tick finish(const Track& track) {
  return forever(track) ? kLongestLight : track.plays * track.period;
}

int levelAt(const Track& track, Tick tick) {
  // Period 0 has to be ruled out first, since the remainder below would divide by it. With period
  // 100 and 3 plays, tick 250 reads tick 50 of a play and tick 300 reads end.
  if (track.period == 0 || (!forever(track) && tick >= finish(track))) return track.end;
  return playLevel(track, tick % track.period);
}

// Only a reference to the track is kept, so the track must outlive the cursor.
TrackCursor::TrackCursor(const Track& track, Tick limit)
    : track_(track), limit_(limit), level_(levelAt(track, 0)) {
  find();
}

void TrackCursor::advance() {
  level_ = nextLevel_;
  find();
}

void TrackCursor::find() {
  const Track& t = track_;
  // An endless play of one level never changes; without this test the loop would step through
  // every period up to the limit.
  const bool constant = t.period == 0 || (forever(t) && t.play.size() <= 1);
  for (;;) {
    if (constant || base_ > limit_ || (!forever(t) && base_ >= finish(t))) {
      next_ = limit_ + 1;
      return;
    }
    if (index_ < t.play.size()) {
      next_ = base_ + t.play[index_].tick;
      nextLevel_ = t.play[index_++].level;
    } else {
      base_ += t.period;
      // The play's first change is the one at base_ itself, handled here, so the search goes on
      // from index 1.
      index_ = 1;
      next_ = base_;
      nextLevel_ = !forever(t) && base_ >= finish(t) ? t.end : playLevel(t, 0);
    }
    if (next_ > limit_) {
      next_ = limit_ + 1;
      return;
    }
    // A change to the level already in force is passed over, so next() stops only where the level
    // differs.
    if (nextLevel_ != level_) return;
  }
}

Tick checkedEnd(const Light& light) {
  Tick end = 0;
  for (const std::optional<Track>& t : light.tracks) {
    if (!t) continue;
    end = std::max(end, forever(*t) ? std::max(3 * t->period, 10 * kSecond) : finish(*t) + kSecond);
  }
  return std::max(end, kSecond);
}

std::string secondsText(Tick tick) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(tick) / kSecond);
  // Zeros are trimmed down to two decimals: 0.5000 becomes 0.50.
  std::string s = text;
  while (s.size() > 2 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();
  return s;
}

std::string outputsText(Outputs outputs) {
  if (outputs == 0) return "no output";
  std::vector<std::string> names;
  int leds = 0;
  for (std::size_t o = 0; o < kOutputs; ++o) {
    if ((outputs >> o & 1) == 0) continue;
    if (o == kAux) {
      names.push_back("aux");
    } else {
      names.push_back(std::to_string(o + 1));
      ++leds;
    }
  }
  std::string text = leds > 1 ? "LEDs " : leds == 1 ? "LED " : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace nimtor::compose
