#include "gamedata/draw_engine.h"

namespace kt {

namespace {

constexpr uint64_t kUpperBits = 0xFFFFFFFF80000000ull;
constexpr uint64_t kLowerBits = 0x000000007FFFFFFFull;
constexpr uint64_t kMatrix = 0xB5026F5AA96619E9ull;

}  // namespace

void DrawEngine::seed(result_type value) {
  state_[0] = value;
  seeded_ = 1;
  twisted_ = 0;
  next_ = 0;
}

void DrawEngine::SeedUpTo(int last) {
  for (; seeded_ <= last; ++seeded_) {
    const uint64_t before = state_[seeded_ - 1];
    state_[seeded_] = 6364136223846793005ull * (before ^ (before >> 62)) + static_cast<uint64_t>(seeded_);
  }
}

void DrawEngine::TwistUpTo(int last) {
  for (; twisted_ <= last; ++twisted_) {
    const int k = twisted_;
    // Word k takes the old words k + 1 and k + 156 (while within the block),
    // or the new words already twisted.
    SeedUpTo(k + kShift < kWords ? k + kShift : (k + 1 < kWords ? k + 1 : k));
    const uint64_t y = (state_[k] & kUpperBits) | (state_[(k + 1) % kWords] & kLowerBits);
    state_[k] = state_[(k + kShift) % kWords] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
  }
}

DrawEngine::result_type DrawEngine::operator()() {
  if (next_ == kWords) {
    twisted_ = 0;
    next_ = 0;
  }
  TwistUpTo(next_);
  uint64_t z = state_[next_++];
  z ^= (z >> 29) & 0x5555555555555555ull;
  z ^= (z << 17) & 0x71D67FFFEDA60000ull;
  z ^= (z << 37) & 0xFFF7EEE000000000ull;
  z ^= z >> 43;
  return z;
}

}  // namespace kt
