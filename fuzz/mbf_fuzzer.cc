// Four stored bytes decode to a finite number that is stored again as the same
// value (as a single); any other number is stored or refused, never undefined.
#include <cmath>
#include <cstring>

#include "gamedata/mbf.h"
#include "gamedata/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kt::kMbfSize) return 0;
  const double stored = kt::DecodeMbf(data);
  uint8_t again[kt::kMbfSize];
  kt::EncodeMbf(stored, again);
  if (!std::isfinite(stored) || kt::DecodeMbf(again) != static_cast<float>(stored)) __builtin_trap();
  if (data[3] >= 3 && std::memcmp(again, data, kt::kMbfSize) != 0) __builtin_trap();
  kt::NumberText(stored), kt::RoundHalfEven(stored);
  if (size < kt::kMbfSize + sizeof(double)) return 0;
  double any;
  std::memcpy(&any, data + kt::kMbfSize, sizeof any);
  try {
    kt::EncodeMbf(any, again);
  } catch (const kt::MbfRangeError&) {
  }
  kt::NumberText(any), kt::RoundHalfEven(any);
  return 0;
}
