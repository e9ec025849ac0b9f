#pragma once
// The value of a number the sysop typed: leading blanks, an optional sign,
// digits with an optional decimal point; reading stops at the first other
// character, and a text without leading digits is 0 ("12abc" is 12).

#include <string_view>

namespace kt {

double TypedNumber(std::string_view text);

}  // namespace kt
