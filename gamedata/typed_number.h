#pragma once
// The value of a number typed by a caller or the sysop, or read from a text
// file, converted the classic way: blanks, tabs and line feeds anywhere are
// ignored; an optional sign, digits with one decimal point and an optional
// exponent (E or D, with its own sign: "1E1" is 10); reading stops at the
// first other character, and a text without a number is 0 ("12abc" is 12,
// "1 2" is 12). Too large a value comes back as an infinity of its sign,
// which every range check refuses.

#include <optional>
#include <string_view>

namespace kt {

double NumericValue(std::string_view text);

// The value of a typed answer that starts like a number (past the blanks
// NumericValue ignores: an optional sign, an optional point, then a digit);
// nullopt for any other answer, which the question takes as no answer.
std::optional<double> NumberAnswer(std::string_view text);

}  // namespace kt
