#include "gamedata/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kt {
namespace {

TEST(NumberText, MatchesTheGamesNumberForm) {
  const std::pair<double, const char*> cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {1005, " 1005"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {1.5, " 1.5"},
      {4.0 / 3.0, " 1.333333"},
      {-2.0 / 3.0, "-.6666667"},
      {1234567.5, " 1234568"},  // seven significant digits
      {16777216, " 16777216"},  // whole values keep every digit
      {123456789012.0, " 123456789012"},
      {-123456789012.0, "-123456789012"},
      {999999999999999.0, " 999999999999999"},
      {1e15, " 1000000000000000"},
      {-0.0, " 0"},
      {2.9999999999, " 3"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(text, NumberText(value)) << value;
  EXPECT_EQ("42", JoinedNumber(42));
  EXPECT_EQ("-42", JoinedNumber(-42));
}

// Numbers from outside (a damaged record, a typed number hundreds of digits
// long) are written with every digit, an infinity as text.
TEST(NumberText, HugeAndInfiniteValues) {
  const std::string huge = NumberText(1e300);
  EXPECT_EQ(302u, huge.size());
  EXPECT_EQ(" 1000000", huge.substr(0, 8));
  EXPECT_EQ(" inf", NumberText(HUGE_VAL));
  EXPECT_EQ("-inf", NumberText(-HUGE_VAL));
}

// Every value as printf's "%.1f" writes it, less a trailing ".0": halves
// of the exact value to even, values just either side of a half, signs.
TEST(OneDecimalText, IsWhatPrintfWritesWithoutATrailingPointZero) {
  std::vector<double> values = {0, -0.0, 0.04, -0.04, 0.05, 0.15, 0.25, 0.35, -0.35, 2.675, 1e14, 1e20, HUGE_VAL, NAN};
  for (double v = 0.0001; v < 1e13; v *= 1.37) values.insert(values.end(), {v, -v, v + 0.05, std::nextafter(v + 0.05, 0.0)});
  for (int i = -3000; i <= 3000; ++i) values.insert(values.end(), {i / 20.0, std::nextafter(i / 20.0, 1e9)});
  for (double v : values) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.1f", v);
    std::string text = expected;
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    ASSERT_EQ(text, OneDecimalText(v)) << std::hexfloat << v;
  }
}

TEST(UpperCase, ClearsBitFiveAboveCode64) {
  EXPECT_EQ("ABC 12;/", UpperCased("aBc 12;/"));
  EXPECT_EQ("@[", UpperCased("@{"));  // '{' (123) AND 223 is '[' (91)
}

TEST(ProperName, TrimsFoldsBlanksAndCapitalisesWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"  john   SMITH  ", "John Smith"},
      {"o'brien", "O'brien"},
      {"mary-ann mcDONALD", "Mary-Ann Mcdonald"},
      {"   ", ""},
      {"x_y", "X_Y"},
      {"3rd bird", "3Rd Bird"},
  };
  for (auto [in, out] : cases) {
    std::string text = in;
    ProperName(text);
    EXPECT_EQ(out, text) << in;
  }
}

TEST(StorableName, DropsControlBytesAndTurnsSeparatorsIntoBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"Lory,Bob,Smith", "Lory Bob Smith"},
      {"\"Quoted\"", " Quoted "},
      {"\x1b[2J\x1b[5mEve", "[2J[5mEve"},
      {std::string("N\0u\al\x7fl\x01", 9), "Null"},
      {"O'Brien \x81" "ber", "O'Brien \x81" "ber"},  // PC letters are kept
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(out, StorableName(in)) << in;
  EXPECT_EQ("Sam, Sysop", WithoutControlBytes("Sam,\t Sysop\x1b"));
}

TEST(Fields, PadAndRightAlign) {
  EXPECT_EQ("ab   ", PadField(5, "ab"));
  EXPECT_EQ("abcde", PadField(5, "abcdefg"));
  EXPECT_EQ("   ab", RightField(5, "ab"));
  EXPECT_EQ("cdefg", RightField(5, "abcdefg"));
}

}  // namespace
}  // namespace kt

#include "gamedata/print_using.h"

namespace kt {
namespace {

TEST(PrintUsing, FillsNumberTextAndVerbatimFields) {
  const char* row = "###  ###.##%  ###,###,###,###   \\    \\ ####    &";
  EXPECT_EQ("  1  100.00%        1,234,567     2       3    Star Lord",
            PrintUsing(row, {1.0, 100.0, 1234567.0, std::string("  2"), 3.0, std::string("Star Lord")}));
  EXPECT_EQ(" 12  ", PrintUsing("###  ", {12.0}));
  EXPECT_EQ("None  |", PrintUsing("\\    \\|", {std::string("None")}));
  EXPECT_EQ("Longer|", PrintUsing("\\    \\|", {std::string("Longer text")}));
  EXPECT_EQ("  0.50%", PrintUsing("###.##%", {0.5}));
  EXPECT_EQ(" 33.33%", PrintUsing("###.##%", {100.0 / 3}));
  EXPECT_EQ(std::string(98, ' ') + "-1,234", FormatNumberField(-1234, 104, 0, true)) << "a wide field";
}

// Templates read once fill as PrintUsing does, line after line: a second
// point ends a number field, a backslash with no partner and a ',' or '.'
// before any '#' are printed as they stand, missing values and values of
// the wrong kind leave blanks or nothing.
TEST(PrintUsing, TemplatesReadOnceFillLineAfterLine) {
  const struct {
    const char* format;
    std::vector<UsingValue> values;
    const char* filled;
  } cases[] = {
      {"#.#.#", {1.25, 2.0}, "1.2.2"},
      {"\\ab &", {std::string_view("x")}, "\\ab x"},
      {"&-&|\\ \\|", {std::string_view("a"), 5.0, 7.0}, "a-|   |"},
      {"##,#", {1234.0}, "%1,234"},
      {",##.", {7.0}, ",  7"},
      {"### &", {}, "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.filled, PrintUsing(c.format, c.values));
    EXPECT_EQ(c.filled, UsingFormat(c.format).Fill(c.values));
  }
  const UsingFormat line("###|\\  \\|");
  EXPECT_EQ("  1|ab  |", line.Fill({1.0, std::string_view("ab")}));
  EXPECT_EQ(" 22|abcd|", line.Fill({22.0, std::string_view("abcdef")}));
}

TEST(PrintUsing, NumbersTooWideGetAPercentSign) {
  EXPECT_EQ("%1000", FormatNumberField(1000, 3, 0, false));
  EXPECT_EQ("%1,234,567", FormatNumberField(1234567, 7, 0, true));
  EXPECT_EQ("%1234.50", FormatNumberField(1234.5, 6, 2, false));
  EXPECT_EQ("  -12", FormatNumberField(-12, 5, 0, false));
  EXPECT_EQ("  2", FormatNumberField(2.5, 3, 0, false));  // halves round to even
  // A damaged record's infinity, in a field with decimals too.
  EXPECT_EQ("   inf", FormatNumberField(HUGE_VAL, 6, 2, true));
  EXPECT_EQ("  -inf", FormatNumberField(-HUGE_VAL, 6, 0, true));
}

// Every number as printf's "%.*f" writes it (rounding, halves, huge values),
// a minus sign only before one that does not show as zero.
TEST(PrintUsing, NumberFieldsAreWhatPrintfWrites) {
  std::vector<double> values = {0, -0.0, 0.004, -0.004, -0.005, 0.125, 2.675, 1e15 + 0.5, 1e22, 3.4e38, -3.4e38};
  for (double v = 0.001; v < 1e12; v *= 3.7) values.insert(values.end(), {v, -v, v + 0.005});
  // Halves of the last digit, exact in binary (k / 8) or nearly (k / 200).
  for (int k = 0; k < 4000; k += 7) values.insert(values.end(), {k / 8.0, k / 200.0, k / 2000.0, 1e8 + k / 16.0});
  for (double v : values) {
    for (int decimals : {0, 1, 2, 3, 4}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, std::fabs(v));
      std::string text = expected;
      if (v < 0 && std::stod(text) != 0) text = "-" + text;
      SCOPED_TRACE(text);
      EXPECT_EQ(std::string(60 - text.size(), ' ') + text, FormatNumberField(v, 60, decimals, false));
    }
  }
}

}  // namespace
}  // namespace kt
