#include "gamedata/draw_engine.h"

namespace kt {

namespace {

constexpr uint64_t kUpperBits = 0xFFFFFFFF80000000ull;
constexpr uint64_t kLowerBits = 0x000000007FFFFFFFull;
constexpr uint64_t kMatrix = 0xB5026F5AA96619E9ull;

// The twist's mix of a word with the low bits of the next.
inline uint64_t Mixed(uint64_t word, uint64_t next) {
  const uint64_t y = (word & kUpperBits) | (next & kLowerBits);
  return (y >> 1) ^ ((y & 1) ? kMatrix : 0);
}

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
  if (seeded_ < kWords && last < kWords - kShift) {
    // Just after a seed: word k takes the old words k + 1 and k + 156, so
    // only the seed's words up to last + 156 need working out.
    SeedUpTo(last + kShift);
    for (int k = twisted_; k <= last; ++k) state_[k] = state_[k + kShift] ^ Mixed(state_[k], state_[k + 1]);
    twisted_ = last + 1;
    return;
  }
  // A long run of draws: the rest of the block in one pass.
  SeedUpTo(kWords - 1);
  int k = twisted_;
  for (; k < kWords - kShift; ++k) state_[k] = state_[k + kShift] ^ Mixed(state_[k], state_[k + 1]);
  for (; k < kWords - 1; ++k) state_[k] = state_[k - (kWords - kShift)] ^ Mixed(state_[k], state_[k + 1]);
  state_[kWords - 1] = state_[kShift - 1] ^ Mixed(state_[kWords - 1], state_[0]);
  twisted_ = kWords;
}

DrawEngine::result_type DrawEngine::operator()() {
  if (next_ == kWords) {
    twisted_ = 0;
    next_ = 0;
  }
  if (next_ >= twisted_) TwistUpTo(next_);
  uint64_t z = state_[next_++];
  z ^= (z >> 29) & 0x5555555555555555ull;
  z ^= (z << 17) & 0x71D67FFFEDA60000ull;
  z ^= (z << 37) & 0xFFF7EEE000000000ull;
  z ^= z >> 43;
  return z;
}

}  // namespace kt
