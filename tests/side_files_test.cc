/*
 * These tests cover the game's side files. Comma fields are split with trimming and quotes. Alias
 * lines are written with CRLF, read back when lines end in LF only, and a line without four fields
 * is skipped. PlainAliasLine takes a fast path that must agree with ParseAliasLine. Text lines may
 * end in CR, LF, CRLF or CR CR LF, and appends and replacements go through a temporary file. Radio
 * records are fixed 86-byte records, and the clock and random helpers are checked with fixed
 * inputs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/alias_file.h"
#include "gamedata/clock.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// Spaces around each field are dropped, quotes keep a comma inside a field, a trailing comma gives
// an empty last field, and empty text gives one empty field.
TEST(SplitFields, DropsBlanksAndHonoursQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ((V{"Dummy", "Dummy", "Dummy", "Dummy"}), SplitFields("Dummy,Dummy,Dummy,Dummy"));
  EXPECT_EQ((V{"John", "Smith", "Star", "Lord"}), SplitFields(" John ,  Smith,Star , Lord "));
  EXPECT_EQ((V{"a, b", "c"}), SplitFields("\"a, b\",c"));
  EXPECT_EQ((V{"a", ""}), SplitFields("a,"));
  EXPECT_EQ((V{""}), SplitFields(""));
}

TEST(AliasFile, AppendsWithCrLfAndReadsLfOnlyLines) {
  ScopedTempDir dir;
  AppendAlias({"Dummy", "Dummy", "Dummy", "Dummy"});
  AppendAlias({"John", "Smith", "Star", "Lord Vader"});
  EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\nJohn,Smith,Star,Lord Vader\r\n", dir.Slurp(kAliasFileName));
  std::vector<AliasEntry> entries = ReadAliases();
  ASSERT_EQ(2u, entries.size());
  // Alias() joins the third and fourth fields with a space.
  EXPECT_EQ("Star Lord Vader", entries[1].Alias());

  // A sysop's editor may leave LF-only lines; a short line matches nobody.
  dir.Write(kAliasFileName, "Ann,Lee,Red,Baron\nbroken,line\nBo,Ek,Blue,Max");
  // The two-field line is skipped, and the last line is read although it has no line end.
  entries = ReadAliases();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("Baron", entries[0].AliasRest);
  EXPECT_EQ("Max", entries[1].AliasRest);
}

// A line reads back as the fields it was written from; a line of more than
// four fields (a comma written unquoted inside a name) matches nobody.
TEST(AliasFile, LinesKeepTheirFourFields) {
  const struct {
    const char* line;
    std::optional<AliasEntry> entry;
  } cases[] = {
      {"John,Smith,Star,Lord Vader", AliasEntry{"John", "Smith", "Star", "Lord Vader"}},
      {"\"Smith, Jr\",John,Old,Timer", AliasEntry{"Smith, Jr", "John", "Old", "Timer"}},
      {"Mal,Lory,Bob,Smith,Whatever,Guy", std::nullopt},
      {"Mal,Lory,Bob,Smith,", std::nullopt},
      {"Ann,Lee,Red", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<AliasEntry> e = ParseAliasLine(c.line);
    ASSERT_EQ(c.entry.has_value(), e.has_value()) << c.line;
    if (!e) continue;
    EXPECT_EQ(c.entry->Alias(), e->Alias()) << c.line;
    EXPECT_EQ(c.entry->RealFirst + "|" + c.entry->RealLast, e->RealFirst + "|" + e->RealLast) << c.line;
    // FormatAliasLine quotes a field holding a comma, so parsing its output gives back the same
    // four fields.
    std::optional<AliasEntry> again = ParseAliasLine(FormatAliasLine(*e));
    ASSERT_TRUE(again.has_value()) << FormatAliasLine(*e);
    EXPECT_EQ(e->RealFirst + "|" + e->RealLast + "|" + e->Alias(),
              again->RealFirst + "|" + again->RealLast + "|" + again->Alias());
  }
  EXPECT_EQ("\"Smith, Jr\",John,Old,Timer", FormatAliasLine({"Smith, Jr", "John", "Old", "Timer"}));
}

// A line read in place is one that would be written again unchanged, and
// reads as the same alias; any other line is left to the parser.
TEST(AliasFile, PlainLinesAreReadInPlaceAsTheyParse) {
  // A line is plain only when it has exactly four fields, no quote, and no space next to a comma
  // or at either end. Any such space would be trimmed by the parser, so the line would not be
  // written back unchanged.
  const struct {
    const char* line;
    bool plain;
  } cases[] = {
      {"John,Smith,Star,Lord Vader", true}, {"a,,b,c", true},      {",,,", true},
      {"\"Smith, Jr\",John,Old,Timer", false}, {"J\"o,S,A,B", false}, {" John,S,A,B", false},
      {"John ,S,A,B", false},               {"John,S,A,B ", false}, {"John, S,A,B", false},
      {"Ann,Lee,Red", false},               {"Mal,Lory,Bob,Smith,Guy", false}, {"", false},
  };
  for (const auto& c : cases) {
    std::string_view first, rest;
    ASSERT_EQ(c.plain, PlainAliasLine(c.line, first, rest)) << c.line;
    if (!c.plain) continue;
    const std::optional<AliasEntry> e = ParseAliasLine(c.line);
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(c.line, FormatAliasLine(*e));
    // For a plain line, first and rest are views into the line, and joined with a space they equal
    // the parsed alias.
    EXPECT_EQ(e->Alias(), std::string(first) + " " + std::string(rest)) << c.line;
  }
}

// "\r\r\n" counts as one line end and a lone CR ends a line. A blank line between two others is
// kept, a last line without an end is kept, and empty text has no lines.
TEST(TextFile, LinesEndInAnyOfTheLineEnds) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    V lines;
  } cases[] = {
      {"Jane,Doe\r\nBo,Ek\r\n", {"Jane,Doe", "Bo,Ek"}},
      {"Jane,Doe\nBo,Ek\n", {"Jane,Doe", "Bo,Ek"}},
      {"Jane,Doe\r\r\nBo,Ek\r\r\n", {"Jane,Doe", "Bo,Ek"}},
      {"Jane,Doe\rBo,Ek\r", {"Jane,Doe", "Bo,Ek"}},
      {"Jane,Doe\r\nBo,Ek", {"Jane,Doe", "Bo,Ek"}},
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, SplitTextLines(c.text)) << c.text;
}

// Whether the old last line ends in nothing, CR or LF, the new entry lands on its own line, and no
// file with kAppendSuffix is left behind.
TEST(TextFile, AppendsOnANewLineAfterALastLineWithoutEnd) {
  ScopedTempDir dir;
  for (const char* old : {"Ann,Lee,Red,Baron", "Ann,Lee,Red,Baron\r", "Ann,Lee,Red,Baron\n"}) {
    dir.Write(kAliasFileName, old);
    AppendAlias({"Bo", "Ek", "Blue", "Max"});
    std::vector<AliasEntry> entries = ReadAliases();
    ASSERT_EQ(2u, entries.size()) << old;
    EXPECT_EQ("Baron", entries[0].AliasRest);
    EXPECT_EQ("Max", entries[1].AliasRest);
    EXPECT_FALSE(dir.Exists(std::string(kAliasFileName) + kAppendSuffix));
  }
  dir.Write(kAliasFileName, "Ann,Lee,Red,Baron");
  AppendAlias({"Bo", "Ek", "Blue", "Max"});
  // When the old last line has no end, a CRLF is added before the new line.
  EXPECT_EQ("Ann,Lee,Red,Baron\r\nBo,Ek,Blue,Max\r\n", dir.Slurp(kAliasFileName));
}

TEST(AliasFile, MissingFileHasNoEntries) {
  ScopedTempDir dir;
  EXPECT_TRUE(ReadAliases().empty());
  // A missing file gives nullopt from ReadTextLines, not an empty list, and ReadAliases gives no
  // entries.
  EXPECT_FALSE(ReadTextLines("lockout.dat").has_value());
}

TEST(TextFile, ReplaceGoesThroughTheTemporaryFile) {
  ScopedTempDir dir;
  dir.Write("ktname.dat", "old\r\n");
  // The lines are written to the temporary name with CRLF and then put in place, so the temporary
  // file is gone afterwards.
  ReplaceFile("ktname.dat", "tempwork", {"a", "b"});
  EXPECT_EQ("a\r\nb\r\n", dir.Slurp("ktname.dat"));
  EXPECT_FALSE(dir.Exists("tempwork"));
  ReplaceFile("ktmesg.dat", "temp", {"new"});  // no old file to delete
  EXPECT_EQ("new\r\n", dir.Slurp("ktmesg.dat"));
}

TEST(TextFile, NewsAppendsCreateTheFile) {
  ScopedTempDir dir;
  AppendNews("12:00:00 01-02-2026 first");
  AppendNews("second");
  EXPECT_EQ("12:00:00 01-02-2026 first\r\nsecond\r\n", dir.Slurp(kNewsFileName));
  EXPECT_EQ((std::vector<std::string>{"12:00:00 01-02-2026 first", "second"}), *ReadTextLines(kNewsFileName));
}

// A record is 86 bytes: the counter's first four bytes are compared with a fixed encoding of 30.
// The text is padded with spaces to 74 characters (9 + 65), so the last byte is a space.
TEST(RadioFile, RecordsAreEightySixBytesWithMbfNumbersAndPaddedText) {
  RadioMessage m{30, -2, 7, "Hello all"};
  RadioBytes b = EncodeRadio(m);
  const uint8_t thirty[4] = {0x00, 0x00, 0x70, 0x85};
  EXPECT_EQ(0, std::memcmp(b.data(), thirty, 4));
  EXPECT_EQ(' ', b[85]);
  RadioMessage back = DecodeRadio(b);
  EXPECT_EQ(30, back.Counter);
  EXPECT_EQ(-2, back.Recipient);
  EXPECT_EQ("Hello all" + std::string(65, ' '), back.Text);

  RadioMessage full{1, 3, 4, std::string(74, 'z') + "overflow"};
  // Text past 74 characters is cut off.
  EXPECT_EQ(std::string(74, 'z'), DecodeRadio(EncodeRadio(full)).Text);
}

// Append returns the new record's number, counted from 1, and reading past the end gives a counter
// of 0. Two records are 172 bytes, a 40-byte partial tail is not counted, and the next append
// leaves exactly 3 * 86 bytes.
TEST(RadioFile, AppendsNumberFromOneAndIgnoreAPartialLastRecord) {
  ScopedTempDir dir;
  {
    RadioFile f;
    f.Open();
    EXPECT_EQ(1, f.Append({1, 3, 4, "one"}));
    EXPECT_EQ(2, f.Append({30, -2, 4, "two"}));
    EXPECT_EQ(0, f.Read(3).Counter);
  }
  std::string raw = dir.Slurp(kRadioFileName);
  ASSERT_EQ(172u, raw.size());
  dir.Write(kRadioFileName, raw + std::string(40, 'x'));  // a damaged tail
  RadioFile f;
  f.Open();
  EXPECT_EQ(2, f.Count());
  EXPECT_EQ(30, f.Read(2).Counter);
  EXPECT_EQ(3, f.Append({1, 5, 6, "three"}));
  EXPECT_EQ(3u * 86, dir.Slurp(kRadioFileName).size());
}

TEST(Clock, DateAndTimeTexts) {
  // Dates are month-day-year with zero padding.
  EXPECT_EQ("03-01-1992", DateText(Date{1992, 3, 1}));
  // The fractional seconds (7.9) are dropped, giving "07".
  EXPECT_EQ("09:05:07", TimeText(9 * 3600 + 5 * 60 + 7.9));
}

// ScriptedRandom returns its draws in order. RandomWhole(r, 10) maps 0.0 to 1 and 0.999 to 10. Two
// SeededRandoms given the same seed produce the same sequence, each value in [0, 1).
TEST(Random, ScriptedDrawsAndWholeNumbers) {
  ScriptedRandom r({0.0, 0.999, 0.5});
  EXPECT_EQ(1, RandomWhole(r, 10));
  EXPECT_EQ(10, RandomWhole(r, 10));
  FixedClock clock(Date{2026, 12, 12}, 100);
  EXPECT_EQ(6, RandomInt(r, clock, 10));
  SeededRandom a, b;
  a.Reseed(100.25);
  b.Reseed(100.25);
  for (int i = 0; i < 5; ++i) {
    double x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
}

}  // namespace
}  // namespace kt
