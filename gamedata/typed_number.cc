#include "gamedata/typed_number.h"

#include <cstdlib>
#include <string>

namespace kt {

namespace {

bool Ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double NumericValue(std::string_view text) {
  // The characters that make up the number, blanks dropped, in the form strtod reads.
  std::string number;
  enum class Part { kSign, kMantissa, kExponentSign, kExponent } part = Part::kSign;
  bool point = false;
  for (char c : text) {
    if (Ignored(c)) continue;
    if (part == Part::kSign) {
      part = Part::kMantissa;
      if (c == '-' || c == '+') {
        number += c;
        continue;
      }
    }
    if (part == Part::kMantissa) {
      if (Digit(c) || (c == '.' && !point)) {
        point = point || c == '.';
        number += c;
        continue;
      }
      if (c != 'E' && c != 'e' && c != 'D' && c != 'd') break;
      number += 'e';
      part = Part::kExponentSign;
      continue;
    }
    if (part == Part::kExponentSign) {
      part = Part::kExponent;
      if (c == '-' || c == '+') {
        number += c;
        continue;
      }
    }
    if (!Digit(c)) break;
    number += c;
  }
  // strtod stops where the text stops being a number ("1e" reads as 1, "-" as 0).
  const double value = std::strtod(number.c_str(), nullptr);
  return value + 0.0;  // no negative zero
}

std::optional<double> NumberAnswer(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (!Ignored(c)) kept += c;
  size_t i = 0;
  if (i < kept.size() && (kept[i] == '-' || kept[i] == '+')) ++i;
  if (i < kept.size() && kept[i] == '.') ++i;
  if (i >= kept.size() || !Digit(kept[i])) return std::nullopt;
  return NumericValue(text);
}

}  // namespace kt
