/*
 * Turns numbers into the game's message text and drawing coordinates, and reshapes names:
 * upper-casing, proper-casing, dropping control bytes and separators, and fitting text to
 * fixed-width fields. NumberText uses ClampedInt to find a value's decimal exponent, and
 * JoinedNumber and OneDecimalText build on NumberText and AppendOneDecimal. No function keeps
 * state between calls.
 */
#include "gamedata/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "gamedata/whole_number.h"

namespace kt {

std::string NumberText(double value) {
  const char* sign = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  char buf[400];  // room for every digit of the largest double
  // Whole values below 1e15 fit a uint64_t exactly, so the cast loses nothing; larger whole values
  // and infinity take the general path.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    // A whole number (every one below 1e15 is exact): its digits directly,
    // as the reports print thousands of them.
    buf[0] = *sign;
    const auto end = std::to_chars(buf + 1, buf + sizeof buf, static_cast<uint64_t>(magnitude)).ptr;
    return std::string(buf, end);
  }
  // Seven significant digits in plain notation.
  int exponent = magnitude > 0 ? ClampedInt(std::log10(magnitude), Rounding::kDown) : 0;
  // The exponent is the power of ten of the leading digit, so 6 - exponent decimals leave seven
  // significant digits: 0.5 gives exponent -1, "%.7f" writes 0.5000000, trimming leaves 0.5, then
  // .5, returned as " .5".
  int decimals = std::max(0, 6 - exponent);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
  std::string digits = buf;
  // Zeros are trimmed only from a text with a point, so a large value printed without decimals,
  // such as 1e20, keeps its trailing zeros.
  if (digits.find('.') != std::string::npos) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
  }
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  // A text trimmed to nothing or to a bare zero is shown with the blank sign, never as "-0".
  if (digits.empty() || digits == "0") return " 0";
  return sign + digits;
}

std::string JoinedNumber(double value) {
  std::string text = NumberText(value);
  // NumberText always starts with a blank or a minus sign, so only a blank is removed.
  return text[0] == ' ' ? text.substr(1) : text;
}

void AppendOneDecimal(std::string& out, double value) {
  char buf[400];
  const char* end = nullptr;
  // Tenths directly, when the exact value is clearly nearer one of them than
  // halfway (fma gives the exact distance): printf rounds the exact value.
  const double tenths = std::nearbyint(value * 10);
  // For 12.5 tenths is 125 at distance 0, written as 12 and 5, giving 12.5; -0.04 gives tenths -0,
  // and the value's sign bit still writes the minus, giving -0 as printf's -0.0 would. The 1e14
  // limit keeps tenths within uint64_t.
  if (std::isfinite(value) && std::fabs(value) < 1e14 && std::fabs(std::fma(value, 10, -tenths)) < 0.4999) {
    const uint64_t whole = static_cast<uint64_t>(std::fabs(tenths));
    char* at = buf;
    if (std::signbit(value)) *at++ = '-';
    at = std::to_chars(at, buf + sizeof buf, whole / 10).ptr;
    if (whole % 10 != 0) {
      *at++ = '.';
      *at++ = static_cast<char>('0' + whole % 10);
    }
    end = at;
  } else {
    // Near a halfway point, and for large, infinite or NaN values, printf's rounding of the exact
    // value decides.
    const int n = std::snprintf(buf, sizeof buf, "%.1f", value);
    // snprintf returns a negative count on error and the full length when it cut the text, so the
    // count is held to the buffer.
    end = buf + std::clamp(n, 0, static_cast<int>(sizeof buf) - 1);
    if (end - buf > 2 && end[-2] == '.' && end[-1] == '0') end -= 2;
  }
  out.append(buf, static_cast<size_t>(end - buf));
}

std::string OneDecimalText(double value) {
  std::string text;
  AppendOneDecimal(text, value);
  return text;
}

void UpperCase(std::string& text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Codes at or below 64, digits among them, are untouched; a to z become A to Z.
    if (u > 64) c = static_cast<char>(u & 223);
  }
}

std::string UpperCased(std::string text) {
  UpperCase(text);
  return text;
}

namespace {
bool IsNameLetter(unsigned char c) {
  // Codes below 65, 91-95 and above 123 are word breaks; the apostrophe is part of a word.
  if (c == '\'') return true;
  return !(c < 65 || (c >= 91 && c <= 95) || c > 123);
}
}  // namespace

void ProperName(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text becomes empty.
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  std::string folded;
  for (char c : text) {
    if (c == ' ' && !folded.empty() && folded.back() == ' ') continue;
    folded += c;
  }
  bool word_start = true;
  // "  o'brien  SMITH " trims and folds to "o'brien SMITH" and becomes "O'brien Smith": the
  // apostrophe is a letter, so b starts no word.
  for (char& c : folded) {
    unsigned char u = static_cast<unsigned char>(c);
    if (word_start && u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
    else if (!word_start && u >= 'A' && u <= 'Z') c = static_cast<char>(u + 32);
    // The next character starts a word when this one, after its case change, is not a name letter.
    word_start = !IsNameLetter(static_cast<unsigned char>(c));
  }
  text = folded;
}

std::string WithoutControlBytes(std::string_view text) {
  std::string kept;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) kept += c;
  }
  return kept;
}

std::string StorableName(std::string_view text) {
  std::string name = WithoutControlBytes(text);
  // Commas and double quotes are what SplitFields splits and quotes by, so a stored name cannot
  // split its line.
  for (char& c : name)
    if (c == ',' || c == '"') c = ' ';
  return name;
}

std::string PadField(int width, std::string_view text) {
  std::string out(text.substr(0, static_cast<size_t>(std::max(0, width))));
  out.resize(static_cast<size_t>(std::max(0, width)), ' ');
  return out;
}

std::string RightField(int width, std::string_view text) {
  size_t w = static_cast<size_t>(std::max(0, width));
  // Width 3 turns "12345" into "345" and "7" into "  7".
  if (text.size() >= w) return std::string(text.substr(text.size() - w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string ShownName(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1));
}

}  // namespace kt
