/*
 * Tests how typed text is read as a number. NumericValue reads a leading number, skipping blanks,
 * tabs and newlines even between digits, and takes E or D exponents. It stops at the first
 * character that cannot continue the number and yields 0 when nothing can be read. NumberAnswer
 * yields no value unless the text starts like a number.
 */
#include "gamedata/typed_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kt {
namespace {

TEST(NumericValue, ReadsTypedNumbersTheClassicWay) {
  const struct {
    const char* text;
    double value;
  } kCases[] = {
      {"", 0},          {"42", 42},        {"  42  ", 42},     {"-4", -4},        {"+7", 7},
      {"12abc", 12},    {"abc", 0},        {"2.5", 2.5},       {".5", 0.5},       {"1.2.3", 1.2},
      {"-", 0},         {"-0", 0},         {"1 2", 12},        {"1\t2\n3", 123},  {"- 3", -3},
      {"1E1", 10},      {"1e3", 1000},     {"1D2", 100},       {"2.5E-1", 0.25},  {"1 E + 2", 100},
      {"1E", 1},        {"1E+", 1},        {"1Ex", 1},         {"5-3", 5},        {"--3", 0},
      {"E5", 0},        {"1E30", 1e30},    {"99999999999", 99999999999.0},        {"3.5 times", 3.5},
  };
  for (const auto& c : kCases) {
    const double value = NumericValue(c.text);
    EXPECT_EQ(c.value, value) << '"' << c.text << '"';
    // Text such as "-0" must read as plain zero, not as negative zero.
    EXPECT_FALSE(std::signbit(value) && value == 0) << '"' << c.text << "\" gives -0";
  }
}

TEST(NumericValue, TooLargeAnExponentIsInfiniteAndFailsEveryRange) {
  // An exponent past the double range overflows to plus or minus infinity, while a tiny one
  // underflows to zero.
  EXPECT_EQ(HUGE_VAL, NumericValue("1E999"));
  EXPECT_EQ(-HUGE_VAL, NumericValue("-9D9999"));
  EXPECT_EQ(0, NumericValue("1E-999"));
}

// An answer counts as a number only when it starts like one; anything else
// is no answer at all (where NumericValue would read 0).
TEST(NumberAnswer, OnlyAnAnswerThatStartsLikeANumberHasAValue) {
  const struct {
    const char* text;
    std::optional<double> value;
  } kCases[] = {
      {"", std::nullopt},  {"   ", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
      {"+.", std::nullopt}, {".x", std::nullopt}, {"E5", std::nullopt},  {"--3", std::nullopt},
      {"0", 0},            {"  12", 12},         {"\t7", 7},             {"- 5", -5},
      {"+ 5", 5},          {"+.5", 0.5},         {".5", 0.5},           {"12abc", 12},
      {"1E3", 1000},
  };
  // std::optional compares equal only when both are empty or both hold equal values.
  for (const auto& c : kCases) EXPECT_EQ(c.value, NumberAnswer(c.text)) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kt
