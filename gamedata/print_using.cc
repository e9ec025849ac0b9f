#include "gamedata/print_using.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace kt {

namespace {

std::string GroupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string FormatNumberField(double value, int width, int decimals, bool commas) {
  char buf[512];
  // printf's "%.*f", without its cost (a scoreboard has thousands).
  const std::to_chars_result made =
      std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::fixed, decimals);
  if (made.ec == std::errc()) *made.ptr = '\0';
  else std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
  std::string text = buf;
  std::string whole = text.substr(0, text.find('.'));
  std::string fraction = decimals > 0 ? text.substr(text.find('.')) : "";
  if (commas) whole = GroupThousands(whole);
  // A minus sign only before a value that does not show as zero.
  const bool shows_zero = std::isfinite(value) && text.find_first_of("123456789") == std::string::npos;
  bool negative = value < 0 && !shows_zero;
  std::string number = (negative ? "-" : "") + whole + fraction;
  if (static_cast<int>(number.size()) > width) return "%" + number;
  return std::string(static_cast<size_t>(width) - number.size(), ' ') + number;
}

std::string PrintUsing(std::string_view format, const std::vector<UsingValue>& values) {
  std::string out;
  size_t next_value = 0;
  auto take = [&]() -> const UsingValue* {
    return next_value < values.size() ? &values[next_value++] : nullptr;
  };
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '#') {
      size_t start = i;
      bool commas = false;
      int decimals = -1;
      while (i < format.size() && (format[i] == '#' || format[i] == ',' || format[i] == '.')) {
        if (format[i] == '.') {
          if (decimals >= 0) break;  // a second point ends the field
          decimals = 0;
        } else if (format[i] == '#' && decimals >= 0) {
          ++decimals;
        } else if (format[i] == ',' && decimals < 0) {
          commas = true;
        }
        ++i;
      }
      int width = static_cast<int>(i - start);
      const UsingValue* v = take();
      if (v && std::holds_alternative<double>(*v)) {
        out += FormatNumberField(std::get<double>(*v), width, std::max(decimals, 0), commas);
      } else {
        out += std::string(static_cast<size_t>(width), ' ');
      }
    } else if (c == '\\') {
      size_t close = format.find('\\', i + 1);
      if (close == std::string_view::npos) {
        out += c;
        ++i;
        continue;
      }
      size_t width = close - i + 1;
      const UsingValue* v = take();
      std::string text = v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
      text.resize(width, ' ');
      out += text;
      i = close + 1;
    } else if (c == '&') {
      const UsingValue* v = take();
      if (v && std::holds_alternative<std::string>(*v)) out += std::get<std::string>(*v);
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace kt
