/*
 * Copies the accepted prefix into a string and lets strtod convert it. " -3.5x" becomes "-3.5",
 * "1.2.3" stops at the second point as 1.2, and an empty prefix converts to 0.
 */
#include "config/typed_number.h"

#include <cstdlib>
#include <string>

namespace kt {

double TypedNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace kt
