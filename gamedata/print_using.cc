/*
 * Formats report lines from templates that mix number fields, text fields and literal characters.
 * UsingFormat's constructor splits a template once into pieces that hold offsets into its own copy
 * of that template. Filled walks those pieces in order, taking one value per field and appending
 * literals straight from the copy. Number fields go through AppendNumberField, which makes the
 * digits by the cheapest exact route it can, then adds the sign, grouping commas and padding in
 * one append. PrintUsing parses its template again on each call.
 */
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
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  // Three routes to the digits. This one prints an integral value below 2^53 with no decimals as
  // its exact integer. NaN fails the equality test and infinity fails the bound, so both fall
  // through to the general route.
  if (decimals == 0 && magnitude == std::floor(magnitude) && magnitude < 9007199254740992.0) {
    end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(magnitude)).ptr;  // exact
  } else if (decimals > 0 && decimals <= 4 && magnitude < 1e9 &&
             std::fabs(std::fma(magnitude, kScale[decimals], -std::nearbyint(magnitude * kScale[decimals]))) < 0.4999) {
    // The exact value is clearly nearer one step of the last digit than
    // halfway (fma gives the exact distance), so that step is what printf
    // rounds to: its digits, the point put in.
    const uint64_t steps = static_cast<uint64_t>(std::nearbyint(magnitude * kScale[decimals]));
    char digits[32];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, steps).ptr - digits);
    const size_t places = static_cast<size_t>(decimals);
    char* at = buf;
    // Fewer digits than places needs leading zeros: 5 steps at two places gives "0.05". 314 steps
    // at two places takes the else branch and gives "3.14".
    if (n <= places) {
      *at++ = '0';
      *at++ = '.';
      at = std::fill_n(at, places - n, '0');
      at = std::copy(digits, digits + n, at);
    } else {
      at = std::copy(digits, digits + n - places, at);
      *at++ = '.';
      at = std::copy(digits + n - places, digits + n, at);
    }
    end = at;
  } else {
    // printf's "%.*f", without its cost.
    const std::to_chars_result made =
        std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::fixed, decimals);
    // When to_chars cannot fit the digits, snprintf makes them instead. Its return is the count it
    // would have written, so it is clamped to keep end inside buf.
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
  // There is one comma per full group of three after the first digit: 7 digits give (7-1)/3 = 2
  // commas, as in "1,234,567".
  const size_t separators = commas && !whole.empty() ? (whole.size() - 1) / 3 : 0;
  // A minus sign only before a value that does not show as zero.
  const bool shows_zero = std::isfinite(value) && text.find_first_of("123456789") == std::string_view::npos;
  // NaN compares false with 0, so it never gets a sign. -inf is not finite and gets one. -0.001 at
  // two places shows "0.00" and gets none.
  const bool negative = value < 0 && !shows_zero;
  // Worked case: -1234.5 in "##,###.##" (width 9, two places, commas) makes "1234.50". Its length
  // is 1 + 4 + 1 + 3 = 9, which fills the field exactly and prints "-1,234.50".
  const size_t length = (negative ? 1 : 0) + whole.size() + separators + fraction.size();
  const size_t room = static_cast<size_t>(std::max(width, 0));
  // The field is put together here (a wide field's blanks aside) and added
  // to `out` at once: its blanks, a sign, digits with commas and a fraction.
  char field[sizeof buf * 2];
  char* at = field;
  // A number longer than its field keeps every digit behind '%', so 12345 in "###" gives "%12345".
  // Up to 64 blanks go into field; more are appended to out first, so field needs room only for
  // the number itself.
  if (length > room) *at++ = '%';
  else if (room - length <= 64) at = std::fill_n(at, room - length, ' ');
  else out.append(room - length, ' ');
  if (negative) *at++ = '-';
  for (size_t i = 0; i < whole.size(); ++i) {
    if (separators != 0 && i > 0 && (whole.size() - i) % 3 == 0) *at++ = ',';
    *at++ = whole[i];
  }
  at = std::copy(fraction.begin(), fraction.end(), at);
  out.append(field, static_cast<size_t>(at - field));
}

}  // namespace

std::string FormatNumberField(double value, int width, int decimals, bool commas) {
  std::string out;
  AppendNumberField(out, value, width, decimals, commas);
  return out;
}

// pieces_ hold offsets into format_, the object's own copy, so the caller's view need not outlive
// the constructor.
UsingFormat::UsingFormat(std::string_view format) : format_(format) {
  auto literal = [this](size_t at, size_t length) {
    // Consecutive literal characters join into one piece, so "Name: " becomes a single append of
    // width 6.
    if (!pieces_.empty() && pieces_.back().kind == Piece::kLiteral &&
        pieces_.back().at + pieces_.back().width == at) {
      pieces_.back().width += length;
    } else {
      pieces_.push_back({Piece::kLiteral, at, length});
    }
  };
  const std::string_view f = format_;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '#') {
      const size_t start = i;
      bool commas = false;
      int decimals = -1;
      // A field starts only at '#' and runs over '#', ',' and '.'. A '#' after the point counts a
      // decimal, a ',' before it turns on grouping, and a ',' after it only adds width. For
      // example, "##.#.##" splits into "##.#" (one decimal), a literal '.', and "##".
      while (i < f.size() && (f[i] == '#' || f[i] == ',' || f[i] == '.')) {
        if (f[i] == '.') {
          if (decimals >= 0) break;  // a second point ends the field
          decimals = 0;
        } else if (f[i] == '#' && decimals >= 0) {
          ++decimals;
        } else if (f[i] == ',' && decimals < 0) {
          commas = true;
        }
        ++i;
      }
      pieces_.push_back({Piece::kNumber, start, i - start, std::max(decimals, 0), commas});
    } else if (c == '\\') {
      const size_t close = f.find('\\', i + 1);
      if (close == std::string_view::npos) {
        literal(i, 1);
        ++i;
        continue;
      }
      // The width counts both backslashes, so a backslash, two blanks and a backslash make a field
      // four wide.
      pieces_.push_back({Piece::kFixedText, i, close - i + 1});
      i = close + 1;
    } else if (c == '&') {
      pieces_.push_back({Piece::kText, i, 1});
      ++i;
    } else {
      literal(i, 1);
      ++i;
    }
  }
}

std::string UsingFormat::Filled(const UsingValue* values, size_t count) const {
  // Room for the template, its texts whole and a number or two too wide.
  size_t room = format_.size() + 16;
  for (size_t i = 0; i < count; ++i)
    if (const auto* text = std::get_if<std::string_view>(&values[i])) room += text->size();
  std::string out;
  out.reserve(room);
  size_t next_value = 0;
  auto take = [&]() -> const UsingValue* { return next_value < count ? &values[next_value++] : nullptr; };
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::kLiteral:
        out.append(format_, piece.at, piece.width);
        break;
      case Piece::kNumber: {
        const UsingValue* v = take();
        // Each field takes the next value whether or not its kind fits. A missing value, or a text
        // in a number field, gives blanks as wide as the field.
        if (v && std::holds_alternative<double>(*v))
          AppendNumberField(out, std::get<double>(*v), static_cast<int>(piece.width), piece.decimals, piece.commas);
        else
          out.append(piece.width, ' ');
        break;
      }
      case Piece::kFixedText: {
        const UsingValue* v = take();
        const std::string_view text =
            v && std::holds_alternative<std::string_view>(*v) ? std::get<std::string_view>(*v) : "";
        // Longer texts are cut to the width and shorter ones padded; a missing or numeric value
        // gives all blanks.
        const std::string_view shown = text.substr(0, piece.width);
        out += shown;
        out.append(piece.width - shown.size(), ' ');
        break;
      }
      case Piece::kText: {
        const UsingValue* v = take();
        if (v && std::holds_alternative<std::string_view>(*v)) out += std::get<std::string_view>(*v);
        break;
      }
    }
  }
  return out;
}

std::string UsingFormat::Fill(std::initializer_list<UsingValue> values) const {
  return Filled(values.begin(), values.size());
}

std::string UsingFormat::Fill(const std::vector<UsingValue>& values) const {
  return Filled(values.data(), values.size());
}

std::string PrintUsing(std::string_view format, std::initializer_list<UsingValue> values) {
  return UsingFormat(format).Fill(values);
}

std::string PrintUsing(std::string_view format, const std::vector<UsingValue>& values) {
  return UsingFormat(format).Fill(values);
}

}  // namespace kt
