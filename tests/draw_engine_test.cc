// The game's random engine draws what std::mt19937_64 draws from the same
// seed: just after a seed, across the end of a block, and re-seeded at any
// point (the game re-seeds from the clock before nearly every draw).
#include "gamedata/draw_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gamedata/clock.h"

namespace kt {
namespace {

TEST(DrawEngineTest, DrawsWhatTheStandardEngineDraws) {
  std::mt19937_64 seeds(2026);
  std::vector<uint64_t> tried = {0, 1, 5489, ~0ull, 0x9E3779B97F4A7C15ull};
  for (int i = 0; i < 20; ++i) tried.push_back(seeds());
  for (uint64_t seed : tried) {
    std::mt19937_64 standard(seed);
    DrawEngine ours(seed);
    for (int draw = 0; draw < 1000; ++draw) ASSERT_EQ(standard(), ours()) << "seed " << seed << ", draw " << draw;
  }
}

TEST(DrawEngineTest, ReseededAfterAnyNumberOfDrawsItDrawsTheSame) {
  std::mt19937_64 standard;
  DrawEngine ours;
  uint64_t seed = 7;
  for (int drawn : {0, 1, 2, 155, 156, 157, 311, 312, 313, 700}) {
    for (int i = 0; i < drawn; ++i) ASSERT_EQ(standard(), ours());
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    standard.seed(seed);
    ours.seed(seed);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(standard(), ours()) << "after " << drawn << " draws";
  }
  const double from_standard = std::generate_canonical<double, 53>(standard);
  EXPECT_EQ(from_standard, (std::generate_canonical<double, 53>(ours)));
}

// The game's draws in [0, 1) are what the standard library makes of the
// standard engine's words.
TEST(DrawEngineTest, TheGamesDrawsAreTheStandardCanonicalDraws) {
  for (uint64_t seed : {uint64_t{1}, uint64_t{5489}, uint64_t{0x9E3779B97F4A7C15ull}}) {
    std::mt19937_64 standard(seed);
    SeededRandom ours(seed);
    for (int draw = 0; draw < 100000; ++draw) {
      const double expected = std::generate_canonical<double, 53>(standard);
      ASSERT_EQ(expected < 1.0 ? expected : std::nextafter(1.0, 0.0), ours.Next()) << "seed " << seed << ", draw " << draw;
    }
  }
}

}  // namespace
}  // namespace kt
