#pragma once
// Text for the web pages: the game's PC-character texts (aliases, planet and
// team names, the newspaper) as escaped UTF-8, and the bulletin's numbers.

#include <string>
#include <string_view>

namespace kt {

// UTF-8 text with the five characters that mean markup (& < > " ') written
// as character references.
std::string EscapeHtml(std::string_view utf8);

// A stored PC-character text as page text: bytes 128-255 as the PC character
// set draws them, control characters (a bell in the newspaper, a NUL in a
// damaged name) left out, trailing blanks dropped, then escaped.
std::string PageText(std::string_view cp437);

// A number as the bulletin's field of `width` positions shows it (rounded to
// `decimals`, grouped by threes with `commas`, '%' in front when too wide),
// without the blanks that align it.
std::string BulletinNumber(double value, int width, int decimals, bool commas);

}  // namespace kt
