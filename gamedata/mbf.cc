/*
 * Converts doubles to and from 4-byte Microsoft Binary Format by way of IEEE single precision. The
 * sign moves into byte 2 and the exponent is rebiased by 2. Small exponents are decoded
 * arithmetically.
 */
#include "gamedata/mbf.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace kt {

bool MbfStorable(double v) {
  if (std::isnan(v)) return false;
  const float single = static_cast<float>(v);
  // The same bounds EncodeMbf enforces, so a caller can test a value instead of catching
  // MbfRangeError.
  return !std::isinf(single) && std::fabs(static_cast<double>(single)) < std::ldexp(1.0, 127);
}

void EncodeMbf(double v, uint8_t* out) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (std::isnan(v)) throw MbfRangeError("cannot store NaN");
  float single = static_cast<float>(v);  // round to nearest, ties to even
  double magnitude = std::fabs(static_cast<double>(single));
  if (magnitude >= std::ldexp(1.0, 127) || std::isinf(single))
    throw MbfRangeError("value too large to store: " + std::to_string(v));
  // Below 2^-128 MBF has no exponent byte left, so the value is stored as zero.
  if (magnitude < std::ldexp(1.0, -128)) return;

  uint32_t bits = std::bit_cast<uint32_t>(single);
  uint32_t sign = bits >> 31;
  int exponent = static_cast<int>((bits >> 23) & 0xFF);
  uint32_t fraction = bits & 0x7FFFFF;
  if (exponent == 0) {
    // Subnormal single: normalise so the leading 1 becomes implicit.
    while ((fraction & 0x800000) == 0) {
      fraction <<= 1;
      --exponent;
    }
    fraction &= 0x7FFFFF;
    exponent += 1;
  }
  // IEEE single is 1.f * 2^(E-127) and MBF is 1.f * 2^(e-129), so e = E + 2: 1.0 has E 127 and is
  // stored as 00 00 00 81. Values kept here give E from -1 to 253, so e stays within 1..255.
  int e = exponent + 2;
  out[3] = static_cast<uint8_t>(e);
  out[2] = static_cast<uint8_t>((sign << 7) | ((fraction >> 16) & 0x7F));
  out[1] = static_cast<uint8_t>((fraction >> 8) & 0xFF);
  out[0] = static_cast<uint8_t>(fraction & 0xFF);
}

double AsStored(double v) {
  uint8_t bytes[kMbfSize];
  EncodeMbf(v, bytes);
  return DecodeMbf(bytes);
}

double DecodeMbf(const uint8_t* in) {
  int e = in[3];
  if (e == 0) return 0.0;
  uint32_t sign = in[2] >> 7;
  uint32_t fraction = (static_cast<uint32_t>(in[2] & 0x7F) << 16) |
                      (static_cast<uint32_t>(in[1]) << 8) | in[0];
  // From e = 3 upward the IEEE exponent e - 2 is a normal one, and the bits map straight across.
  if (e >= 3) {
    uint32_t bits = (sign << 31) | (static_cast<uint32_t>(e - 2) << 23) | fraction;
    return static_cast<double>(std::bit_cast<float>(bits));
  }
  // For e of 1 or 2 the IEEE exponent would be -1 or 0, outside the normal range, so the value is
  // built arithmetically; 8388608 is 2^23.
  double value = std::ldexp(1.0 + fraction / 8388608.0, e - 129);
  return sign ? -value : value;
}

int64_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  const double whole = std::nearbyint(v);  // default mode: to nearest even
  // Held to the range of the result: a damaged stored value is never undefined behaviour.
  if (whole <= -9223372036854775808.0) return INT64_MIN;
  if (whole >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(whole);
}

}  // namespace kt
