#pragma once
// The generators' random source: every draw is rounded to single precision,
// as the universe rules are stated for a single-precision RND.

#include "gamedata/clock.h"

namespace kt {

class SingleRandom : public Random {
 public:
  explicit SingleRandom(Random& source) : source_(source) {}
  // A draw of the source rounded to float; never 1 even when the rounding
  // would carry a draw just below 1 up to it.
  double Next() override { return Draw(); }
  void Reseed(double clock_seconds) override { source_.Reseed(clock_seconds); }
  float Draw();

 private:
  Random& source_;
};

}  // namespace kt
