#pragma once
// Microsoft Binary Format single precision: the 4-byte number encoding of
// every number field in ktdata.dat and ktrmsg.dat.
// Bytes: fraction 7-0, fraction 15-8, sign bit + fraction 22-16, biased exponent.

#include <cstdint>
#include <stdexcept>

namespace kt {

constexpr int kMbfSize = 4;

// Thrown when a value of magnitude 2^127 or more is to be stored.
struct MbfRangeError : std::range_error {
  using std::range_error::range_error;
};

// Rounds v to single precision (ties to even) and writes its MBF bytes.
// Zero and magnitudes below 2^-128 are written as four zero bytes.
// Throws MbfRangeError for magnitudes of 2^127 or more (and NaN).
void EncodeMbf(double v, uint8_t* out);

// True when EncodeMbf can store v (below 2^127 in magnitude once rounded to single, not NaN).
bool MbfStorable(double v);

// Decodes 4 MBF bytes; an exponent byte of 0 means 0 whatever the others hold.
double DecodeMbf(const uint8_t* in);

// v as a record keeps it: EncodeMbf, then DecodeMbf.
double AsStored(double v);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2).
// NaN gives 0 and values beyond the result's range its nearest end. For an
// int use ClampedInt / CheckedInt (gamedata/whole_number.h).
int64_t RoundHalfEven(double v);

}  // namespace kt
