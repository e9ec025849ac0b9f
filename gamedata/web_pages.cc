/*
 * Checks a telnet address before the pages show and link it.
 */
#include "gamedata/web_pages.h"

#include <cctype>

namespace kt {

bool ValidCallAddress(std::string_view address) {
  const size_t colon = address.find(':');
  const std::string_view host = address.substr(0, colon);
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  if (colon == std::string_view::npos) return true;
  const std::string_view port = address.substr(colon + 1);
  // The host runs up to the first colon; a port needs one to five digits, no leading zero, and a
  // value of 1 to 65535, so ":0", ":023" and ":70000" fail.
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace kt
