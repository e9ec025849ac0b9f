/*
 * Rounds a double by one of three rules and converts it to int only after a range check or clamp,
 * so the cast never sees NaN or an out-of-range value.
 */
#include "gamedata/whole_number.h"

#include <climits>
#include <cmath>

namespace kt {

namespace {

double Rounded(double value, Rounding rounding) {
  switch (rounding) {
    case Rounding::kHalfEven: return std::nearbyint(value);  // default mode: to nearest, ties to even
    case Rounding::kDown: return std::floor(value);
    case Rounding::kTowardZero: return std::trunc(value);
  }
  return value;
}

}  // namespace

std::optional<int> CheckedInt(double value, Rounding rounding, int lo, int hi) {
  if (std::isnan(value)) return std::nullopt;
  const double whole = Rounded(value, rounding);
  // The negated test fails for NaN too; CheckedInt(2.5, kHalfEven, 0, 10) gives 2, and 1e37 gives
  // nullopt.
  if (!(whole >= static_cast<double>(lo) && whole <= static_cast<double>(hi))) return std::nullopt;
  return static_cast<int>(whole);
}

int ClampedInt(double value, Rounding rounding) {
  if (std::isnan(value)) return 0;
  const double whole = Rounded(value, rounding);
  // Infinities clamp to INT_MIN or INT_MAX like any value beyond the range.
  if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(whole);
}

}  // namespace kt
