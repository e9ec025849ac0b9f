#include "maint/maint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gamedata/mbf.h"

namespace kt {

std::optional<int> InRange(double stored, int lo, int hi) {
  if (!std::isfinite(stored) || stored < lo - 1 || stored > hi + 1) return std::nullopt;
  int64_t whole = RoundHalfEven(stored);
  if (whole < lo || whole > hi) return std::nullopt;
  return static_cast<int>(whole);
}

std::optional<int> DrawUntil(Maint& m, int n, const std::function<bool(int)>& fits,
                             const std::function<void()>& each_try) {
  if (n < 1) return std::nullopt;
  int r = 1;
  for (int i = 0; i < kMaxDraws; ++i) {
    r = m.RandomInt(n);
    if (each_try) each_try();
    if (fits(r)) return r;
  }
  for (int k = 1; k < n; ++k) {
    int candidate = (r - 1 + k) % n + 1;
    if (fits(candidate)) return candidate;
  }
  return std::nullopt;
}

double SkewedRandom(Maint& m, int count, double n, double r) {
  if (count == 0 || n == 0) return r;
  m.random.Reseed(m.clock.SecondsSinceMidnight());
  int limit = static_cast<int>(std::clamp(std::floor(n), 1.0, static_cast<double>(INT_MAX)));
  for (int i = 0; i < count; ++i) {
    r = RandomWhole(m.random, limit);
    limit = static_cast<int>(r);
  }
  return r;
}

}  // namespace kt
