#pragma once
// The one 137-byte layout shared by every record kind of ktdata.dat:
// a 41-byte text field, 23 four-byte MBF numbers, 4 reserved bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

constexpr int kTextFieldSize = 41;
constexpr int kNumberCount = 23;
constexpr int kReservedSize = 4;
constexpr int kRecordSize = kTextFieldSize + kNumberCount * 4 + kReservedSize;
static_assert(kRecordSize == 137);

// Byte offset of number field i (1..23): 41, 45, ..., 129.
constexpr int NumberOffset(int i) { return kTextFieldSize + (i - 1) * 4; }
static_assert(NumberOffset(kNumberCount) == 129);

struct Record {
  std::array<uint8_t, kRecordSize> bytes{};
  bool operator==(const Record&) const = default;
};

// Decodes the MBF number at a byte offset (41, 45, ..., 129).
double GetNumber(const Record& r, int offset);
// Encodes a value at a byte offset; throws MbfRangeError when it cannot be stored.
void SetNumber(Record& r, int offset, double value);

// The first `length` characters of the text field (rounded half-even;
// 0 or less gives "", more than 41 the whole field).
std::string GetText(const Record& r, double length);
// Stores text left-justified, blank-padded and cut to 41 bytes; the caller
// stores the length in the record kind's own length field.
void SetText(Record& r, std::string_view text);

// Raw four bytes at an offset, for the one field that holds text (team password).
std::string GetRawBytes(const Record& r, int offset, int width);
void SetRawBytes(Record& r, int offset, std::string_view text, int width);

}  // namespace kt
