#include "gamedata/print_using.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace kt {

namespace {

// One number field, added to `out` (a scoreboard has thousands of them).
void AppendNumberField(std::string& out, double value, int width, int decimals, bool commas) {
  char buf[512];
  const double magnitude = std::fabs(value);
  const char* end = nullptr;
  if (decimals == 0 && magnitude == std::floor(magnitude) && magnitude < 9007199254740992.0) {
    end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(magnitude)).ptr;  // exact
  } else {
    // printf's "%.*f", without its cost.
    const std::to_chars_result made =
        std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::fixed, decimals);
    if (made.ec == std::errc()) {
      end = made.ptr;
    } else {
      const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
      end = buf + std::clamp(n, 0, static_cast<int>(sizeof buf) - 1);
    }
  }
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = decimals > 0 && point != std::string_view::npos ? text.substr(point) : "";
  const size_t separators = commas && !whole.empty() ? (whole.size() - 1) / 3 : 0;
  // A minus sign only before a value that does not show as zero.
  const bool shows_zero = std::isfinite(value) && text.find_first_of("123456789") == std::string_view::npos;
  const bool negative = value < 0 && !shows_zero;
  const size_t length = (negative ? 1 : 0) + whole.size() + separators + fraction.size();
  if (length > static_cast<size_t>(std::max(width, 0))) out += '%';
  else out.append(static_cast<size_t>(width) - length, ' ');
  if (negative) out += '-';
  if (separators == 0) {
    out += whole;
  } else {
    char grouped[sizeof buf * 2];
    size_t n = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped[n++] = ',';
      grouped[n++] = whole[i];
    }
    out.append(grouped, n);
  }
  out += fraction;
}

}  // namespace

std::string FormatNumberField(double value, int width, int decimals, bool commas) {
  std::string out;
  AppendNumberField(out, value, width, decimals, commas);
  return out;
}

namespace {

std::string Filled(std::string_view format, const UsingValue* values, size_t count) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t next_value = 0;
  auto take = [&]() -> const UsingValue* { return next_value < count ? &values[next_value++] : nullptr; };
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
        AppendNumberField(out, std::get<double>(*v), width, std::max(decimals, 0), commas);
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
      const std::string_view text = v && std::holds_alternative<std::string_view>(*v) ? std::get<std::string_view>(*v) : "";
      const std::string_view shown = text.substr(0, width);
      out += shown;
      out.append(width - shown.size(), ' ');
      i = close + 1;
    } else if (c == '&') {
      const UsingValue* v = take();
      if (v && std::holds_alternative<std::string_view>(*v)) out += std::get<std::string_view>(*v);
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string PrintUsing(std::string_view format, std::initializer_list<UsingValue> values) {
  return Filled(format, values.begin(), values.size());
}

std::string PrintUsing(std::string_view format, const std::vector<UsingValue>& values) {
  return Filled(format, values.data(), values.size());
}

}  // namespace kt
