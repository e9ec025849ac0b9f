#pragma once
// Report lines filled from templates, as the scoreboard bulletin and the
// fixed-column reports lay them out:
//   a run of '#' (with ',' and '.' among them) is one number field as wide as
//     the run, rounded to the digits after its '.', right-aligned; a ',' in the
//     run groups the digits left of the point by threes; a number too wide for
//     its field is printed in full with '%' in front;
//   "\  ...  \" is a text field as wide as the backslashes and blanks between
//     them, cut or padded with blanks on the right;
//   '&' prints a text unchanged;
//   any other character is printed as it stands.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kt {

// A number, or a text (which must outlive the PrintUsing it is given to).
using UsingValue = std::variant<double, std::string_view>;

// Fills the fields of `format` in order with `values`; a value of the wrong
// kind fills its field with blanks (numbers) or nothing (texts).
std::string PrintUsing(std::string_view format, std::initializer_list<UsingValue> values);
std::string PrintUsing(std::string_view format, const std::vector<UsingValue>& values);

// One number field: `width` positions, `decimals` after the point, grouped by
// threes when `commas`. Too wide: '%' and the whole number.
std::string FormatNumberField(double value, int width, int decimals, bool commas);

}  // namespace kt
