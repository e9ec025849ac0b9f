#include "gamedata/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace kt {
namespace {

struct Pinned {
  double value;
  uint8_t bytes[4];
};

// The byte table every program and every old data file agrees on.
const Pinned kPinned[] = {
    {0, {0x00, 0x00, 0x00, 0x00}},      {1, {0x00, 0x00, 0x00, 0x81}},
    {-1, {0x00, 0x00, 0x80, 0x81}},     {0.4, {0xCD, 0xCC, 0x4C, 0x7F}},
    {25, {0x00, 0x00, 0x48, 0x85}},     {1000, {0x00, 0x00, 0x7A, 0x8A}},
    {6324, {0x00, 0xA0, 0x45, 0x8D}},   {100000, {0x00, 0x50, 0x43, 0x91}},
};

TEST(Mbf, EncodesPinnedBytes) {
  for (const Pinned& p : kPinned) {
    uint8_t out[4];
    EncodeMbf(p.value, out);
    EXPECT_EQ(0, std::memcmp(out, p.bytes, 4)) << p.value;
    EXPECT_EQ(static_cast<float>(p.value), DecodeMbf(p.bytes)) << p.value;
  }
}

TEST(Mbf, ExponentZeroReadsAsZeroWhateverTheOtherBytes) {
  for (uint8_t junk : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
    uint8_t in[4] = {junk, junk, junk, 0};
    EXPECT_EQ(0.0, DecodeMbf(in));
  }
}

TEST(Mbf, NegativeZeroAndTinyValuesAreFourZeroBytes) {
  for (double v : {-0.0, std::ldexp(1.0, -129), -std::ldexp(1.0, -140)}) {
    uint8_t out[4] = {9, 9, 9, 9};
    EncodeMbf(v, out);
    EXPECT_EQ(0, out[0] | out[1] | out[2] | out[3]) << v;
  }
}

TEST(Mbf, RoundsToSingleTiesToEven) {
  // 2^24 + 1 lies halfway between two singles and rounds to the even one.
  uint8_t out[4];
  EncodeMbf(16777217.0, out);
  EXPECT_EQ(16777216.0, DecodeMbf(out));
  EncodeMbf(16777219.0, out);
  EXPECT_EQ(16777220.0, DecodeMbf(out));
}

TEST(Mbf, RoundTripsManyValuesAtSinglePrecision) {
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-100, 120);
  for (int i = 0; i < 100000; ++i) {
    double v = std::ldexp(mantissa(gen), exponent(gen));
    uint8_t out[4];
    EncodeMbf(v, out);
    EXPECT_EQ(static_cast<double>(static_cast<float>(v)), DecodeMbf(out)) << v;
  }
  for (int whole = -70000; whole <= 70000; ++whole) {
    uint8_t out[4];
    EncodeMbf(whole, out);
    ASSERT_EQ(whole, DecodeMbf(out));
  }
}

TEST(Mbf, SmallestMagnitudesDecodeInDoublePrecision) {
  // Exponent bytes 1 and 2 lie below the smallest normal single.
  uint8_t in[4] = {0, 0, 0, 1};
  EXPECT_EQ(std::ldexp(1.0, -128), DecodeMbf(in));
  uint8_t out[4];
  EncodeMbf(std::ldexp(1.5, -127), out);
  EXPECT_EQ(2, out[3]);
  EXPECT_EQ(std::ldexp(1.5, -127), DecodeMbf(out));
}

TEST(Mbf, RefusesMagnitudesOfTwoToThe127AndAbove) {
  uint8_t out[4];
  EXPECT_THROW(EncodeMbf(std::ldexp(1.0, 127), out), MbfRangeError);
  EXPECT_THROW(EncodeMbf(-1e39, out), MbfRangeError);
  EXPECT_THROW(EncodeMbf(NAN, out), MbfRangeError);
  EXPECT_NO_THROW(EncodeMbf(std::ldexp(1.0, 126) * 1.5, out));
  EXPECT_EQ(255, out[3]);
}

// MbfStorable answers exactly as EncodeMbf behaves, at the edge of the range
// too: a value just below 2^127 that rounds up to it as a single is not storable.
TEST(Mbf, StorableAgreesWithTheEncoder) {
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -23), 126);
  for (double v : {0.0, -1.0, 1.7e38, -1.7e38, largest, -largest, std::nextafter(largest, 1e39),
                   std::ldexp(1.0, 127) - std::ldexp(1.0, 102), std::ldexp(1.0, 127), 2.55e38, -1e39, double(NAN),
                   double(INFINITY), std::ldexp(1.0, -140)}) {
    SCOPED_TRACE(v);
    uint8_t out[4];
    bool encoded = true;
    try {
      EncodeMbf(v, out);
    } catch (const MbfRangeError&) {
      encoded = false;
    }
    EXPECT_EQ(encoded, MbfStorable(v));
  }
  EXPECT_TRUE(MbfStorable(1.7e38));
  EXPECT_FALSE(MbfStorable(std::ldexp(1.0, 127) - std::ldexp(1.0, 102)));  // rounds up to 2^127
}

TEST(Mbf, WholeNumberUseRoundsHalvesToEven) {
  const std::pair<double, int64_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {0.5, 0}};
  for (auto [v, expected] : cases) EXPECT_EQ(expected, RoundHalfEven(v)) << v;
}

// A damaged field (up to 1.7E38 stored) or an absurd typed number gives the
// nearer end of the range instead of an undefined conversion.
TEST(Mbf, WholeNumberUseOfHugeValuesStaysInRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const uint8_t largest_stored[kMbfSize] = {0xFF, 0xFF, 0x7F, 0xFF};
  const std::pair<double, int64_t> cases[] = {
      {DecodeMbf(largest_stored), kMax}, {-1.7e38, kMin}, {9.3e18, kMax}, {-9.3e18, kMin},
      {std::ldexp(1.0, 62), int64_t{1} << 62}, {-std::ldexp(1.0, 63), kMin},
      {HUGE_VAL, kMax}, {-HUGE_VAL, kMin}, {std::nan(""), 0}};
  for (auto [v, expected] : cases) EXPECT_EQ(expected, RoundHalfEven(v)) << v;
}

}  // namespace
}  // namespace kt
