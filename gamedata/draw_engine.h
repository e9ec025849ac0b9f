#pragma once
// The random engine behind the game's draws: the same numbers as
// std::mt19937_64 from the same seed, made lazily. The game re-seeds from
// the clock before nearly every draw (RandomInt), so a seed is followed by a
// draw or two: this engine works out only the state those need (about half
// a block instead of seeding and twisting all 312 words).

#include <cstdint>
#include <limits>

namespace kt {

class DrawEngine {
 public:
  using result_type = uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

  explicit DrawEngine(result_type seed = 5489u) { this->seed(seed); }
  void seed(result_type value);
  result_type operator()();

 private:
  static constexpr int kWords = 312;
  static constexpr int kShift = 156;

  // Fills the seeded state up to word `last`.
  void SeedUpTo(int last);
  // Twists the block at least up to word `last`.
  void TwistUpTo(int last);

  result_type state_[kWords];
  int seeded_ = 0;   // words of the state made from the seed so far
  int twisted_ = 0;  // words of the current block twisted so far
  int next_ = 0;     // the next word handed out
};

}  // namespace kt
