#include "web/html.h"

#include "door/cp437.h"
#include "gamedata/print_using.h"

namespace kt {

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string PageText(std::string_view cp437) {
  std::string kept;
  kept.reserve(cp437.size());
  for (char c : cp437) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    kept += c;
  }
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return EscapeHtml(Cp437ToUtf8(kept));
}

std::string BulletinNumber(double value, int width, int decimals, bool commas) {
  std::string text = FormatNumberField(value, width, decimals, commas);
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace kt
