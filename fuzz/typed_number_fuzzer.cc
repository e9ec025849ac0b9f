// A number typed by the caller or the sysop, or read from a text file: its
// value (finite or an infinity, never NaN), the value's text and whole number.
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "gamedata/config.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const double value = kt::NumericValue(kt::fuzz::Text(data, size));
  if (std::isnan(value)) __builtin_trap();
  kt::NumberText(value), kt::RoundHalfEven(value), kt::ConfigRecord::WholeSetting(value);
  return 0;
}
