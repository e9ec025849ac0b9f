/*
 * Reads and writes the fields of a generic data record in place: MBF numbers at the number
 * offsets, the text field at byte 0, and raw text at any given offset.
 */
#include "gamedata/record.h"

#include <algorithm>
#include <cassert>

#include "gamedata/mbf.h"

namespace kt {

double GetNumber(const Record& r, int offset) {
  assert(offset >= NumberOffset(1) && offset <= NumberOffset(kNumberCount));
  return DecodeMbf(r.bytes.data() + offset);
}

void SetNumber(Record& r, int offset, double value) {
  assert(offset >= NumberOffset(1) && offset <= NumberOffset(kNumberCount));
  uint8_t encoded[kMbfSize];
  EncodeMbf(value, encoded);
  std::copy(encoded, encoded + kMbfSize, r.bytes.begin() + offset);
}

std::string GetText(const Record& r, double length) {
  // The length rounds half to even and is then clamped, so 2.5 gives 2, -3 gives 0 and 50 gives
  // 41.
  int64_t n = std::clamp<int64_t>(RoundHalfEven(length), 0, kTextFieldSize);
  return std::string(reinterpret_cast<const char*>(r.bytes.data()), static_cast<size_t>(n));
}

void SetText(Record& r, std::string_view text) { SetRawBytes(r, 0, text, kTextFieldSize); }

std::string GetRawBytes(const Record& r, int offset, int width) {
  return std::string(reinterpret_cast<const char*>(r.bytes.data() + offset), static_cast<size_t>(width));
}

void SetRawBytes(Record& r, int offset, std::string_view text, int width) {
  for (int i = 0; i < width; ++i)
    r.bytes[offset + i] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace kt
