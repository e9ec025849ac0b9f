#pragma once
// The shared text helpers: number text, upper-casing, proper names and
// fixed-width fields. Every number shown in a message goes through NumberText.

#include <string>
#include <string_view>

namespace kt {

// A number as the game writes it inside a message: a leading blank for zero
// and positive values, a minus sign otherwise; whole values without
// decimals; other values to 7 significant digits, trailing zeros dropped and
// no zero before the point (" .5", "-1.333333"). Whole values print all
// their digits, so counts and credits beyond 7 digits stay exact.
std::string NumberText(double value);
// NumberText without its leading blank: the number joined to the text around it.
std::string JoinedNumber(double value);
// As printf's "%.1f" writes `value`, less a trailing ".0" ("12", "12.5",
// "-0"): the coordinates of the web pages' drawings, thousands a page.
std::string OneDecimalText(double value);
// OneDecimalText added to the end of `out`.
void AppendOneDecimal(std::string& out, double value);

// Every character whose code is above 64 has bit 5 cleared (code AND 223).
void UpperCase(std::string& text);
std::string UpperCased(std::string text);

// Trims, folds runs of blanks to one, and capitalises each word: a letter
// after a non-letter (apostrophes count as letters) becomes upper case, any
// other letter lower case.
void ProperName(std::string& text);

// Outside text made safe to show and store: control bytes (0-31 and 127)
// are dropped.
std::string WithoutControlBytes(std::string_view text);
// A caller's name (from the drop file, a typed alias) made safe to show and
// to store in the alias file: control bytes dropped, and the file's
// separators, the comma and the double quote, become blanks. Applied alike
// where a name is looked up and where it is written.
std::string StorableName(std::string_view text);

// A stored name as it is shown: without the blanks that pad it (a one-word
// alias is stored with a blank after it).
std::string ShownName(std::string_view name);

// Padded with blanks to `width` and cut to it.
std::string PadField(int width, std::string_view text);
// Blanks in front up to `width`; a longer text keeps its rightmost characters.
std::string RightField(int width, std::string_view text);

}  // namespace kt
