#include "web/html.h"

#include "door/cp437.h"
#include "gamedata/print_using.h"

namespace kt {

namespace {

// One character of a text, written as the markup shows it.
void AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
  }
}

}  // namespace

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) AppendEscaped(out, c);
  return out;
}

std::string PageText(std::string_view cp437) {
  // One pass: control characters dropped, the PC characters in UTF-8, the
  // markup's own characters escaped; then the blanks at the end dropped
  // (nothing else turns into a blank).
  std::string out;
  out.reserve(cp437.size() + 8);
  for (char c : cp437) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    if (u >= 128) {
      out += Cp437HighByteInUtf8(u);
      continue;
    }
    AppendEscaped(out, c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string BulletinNumber(double value, int width, int decimals, bool commas) {
  std::string text = FormatNumberField(value, width, decimals, commas);
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace kt
