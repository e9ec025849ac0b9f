// The one conversion of stored and typed numbers to integers.

#include "gamedata/whole_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "gamedata/mbf.h"

namespace kt {
namespace {

TEST(WholeNumberTest, ValuesOutsideTheRangeNeverReachACast) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    Rounding rounding;
    std::optional<int> checked;  // in [-1000, 1000]
    int clamped;
  };
  const Case cases[] = {
      {2.5, Rounding::kHalfEven, 2, 2},
      {3.5, Rounding::kHalfEven, 4, 4},
      {-2.5, Rounding::kHalfEven, -2, -2},
      {2.7, Rounding::kDown, 2, 2},
      {-2.2, Rounding::kDown, -3, -3},
      {-2.7, Rounding::kTowardZero, -2, -2},
      {1000.4, Rounding::kHalfEven, 1000, 1000},
      {1000.6, Rounding::kHalfEven, std::nullopt, 1001},
      {1e37, Rounding::kHalfEven, std::nullopt, INT_MAX},      // fighters 1E37
      {1.7e38, Rounding::kHalfEven, std::nullopt, INT_MAX},    // a sector of 1.7E38
      {-1e40, Rounding::kDown, std::nullopt, INT_MIN},         // typed at the path finder
      {99999999999.0, Rounding::kTowardZero, std::nullopt, INT_MAX},
      {inf, Rounding::kDown, std::nullopt, INT_MAX},           // minutes left of infinity
      {-inf, Rounding::kDown, std::nullopt, INT_MIN},
      {nan, Rounding::kHalfEven, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.checked, CheckedInt(c.value, c.rounding, -1000, 1000)) << c.value;
    EXPECT_EQ(c.clamped, ClampedInt(c.value, c.rounding)) << c.value;
  }
  EXPECT_EQ(INT64_MAX, RoundHalfEven(1.7e38));
  EXPECT_EQ(INT64_MIN, RoundHalfEven(-inf));
  EXPECT_EQ(0, RoundHalfEven(nan));
}

}  // namespace
}  // namespace kt
