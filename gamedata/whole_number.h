#pragma once
// The one conversion of a stored or typed number to an integer. A double
// outside an integer's range (1E37 fighters, a sector of 1.7E38, infinity
// minutes, NaN) never reaches a cast: the checked form says the value does
// not fit, the clamped form holds it to int's range for a caller that checks
// the range itself.

#include <optional>

namespace kt {

enum class Rounding {
  kHalfEven,    // to the nearest whole number, halves to the even one (stored values used as counts)
  kDown,        // INT: the whole number at or below
  kTowardZero,  // the whole part, as a C cast
};

// The value as an int in [lo, hi]; nullopt when it is not a number or lies outside.
std::optional<int> CheckedInt(double value, Rounding rounding, int lo, int hi);
// The value as an int, NaN as 0 and values beyond int's range as its nearest end.
int ClampedInt(double value, Rounding rounding);

}  // namespace kt
