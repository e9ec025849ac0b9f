// Record 1's bounds against the file's length and the fixed layout: a file
// that does not fit is refused with one line.

#include "gamedata/data_file_check.h"

#include <gtest/gtest.h>

#include "gamedata/fields.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// Fifty players, 1000 sectors, 300 ports and 75 planets, so record 1 names 1 + 50 + 1000 + 300 +
// 75 = 1426 records, the count the cut-file cases quote.
ConfigRecord Settings() {
  ConfigRecord c = testing::DefaultConfig({50, 1000, 300, 75});
  return c;
}

TEST(DataFileCheckTest, OnlyTheFixedLayoutOfRecordOneAndTheFileFits) {
  struct Case {
    const char* name;
    int offset;          // a bound changed in record 1 (0: none)
    double value;
    long long cut;       // bytes kept of the file (-1: all)
    const char* reason;  // nullptr: the file fits
  };
  // Each case either changes one field of record 1 or truncates the file. The reason is a fragment
  // searched for in the message, so a case names only its distinctive part.
  const Case cases[] = {
      {"a universe as KT-INIT makes it", 0, 0, -1, nullptr},
      {"cut to one record", 0, 0, kRecordSize, "record 1 names 1426 records but the file holds 1"},
      {"cut inside a record", 0, 0, 1426LL * kRecordSize - 5, "not a whole number of records"},
      {"empty", 0, 0, 0, "it is empty"},
      {"ten million players", config_field::kLastPlayerRec, 1e7, -1, "not a universe of 1000 sectors"},
      {"a billion sectors", config_field::kLastSectorRec, 1e9, -1, "not a universe of 1000 sectors"},
      {"100 player records in a file of 50", config_field::kLastPlayerRec, 100, -1, "not a universe"},
      {"no player record", config_field::kLastPlayerRec, 1, -1, "not a universe"},
      {"half a record", config_field::kLastPlanetRec, 1426.5, -1, "not a universe"},
      {"1.7E38 planets", config_field::kLastPlanetRec, 1.7e38, -1, "not a universe"},
      {"start year 0", config_field::kStartYear, 0, -1, nullptr},
      {"start year 99", config_field::kStartYear, 99, -1, nullptr},
      {"start year -2E9", config_field::kStartYear, -2e9, -1, "record 1 gives the start year-2000000000, not a two-digit year"},
      {"start year 1.7E38", config_field::kStartYear, 1.7e38, -1, "not a two-digit year"},
      {"start year -1", config_field::kStartYear, -1, -1, "not a two-digit year"},
      {"start year 100", config_field::kStartYear, 100, -1, "not a two-digit year"},
      {"start year 26.5", config_field::kStartYear, 26.5, -1, "not a two-digit year"},
  };
  for (const Case& c : cases) {
    // A fresh temporary directory for each case, so each one starts from a newly written game
    // file.
    ScopedTempDir dir;
    testing::WriteGameFile(Settings());
    {
      // Opened in its own scope so it is closed, with the changed bound on disk, before the file
      // is truncated and reopened for the check.
      DataFile f = OpenDataFile();
      if (c.offset != 0) f.SetNumber(1, c.offset, c.value);
    }
    // kRecordSize keeps one record, 1426 records less 5 bytes leaves a partial last record, and 0
    // leaves an empty file.
    if (c.cut >= 0) dir.Write(kDataFileName, dir.Slurp(kDataFileName).substr(0, static_cast<size_t>(c.cut)));
    const std::string before = dir.Slurp(kDataFileName);
    DataFile f = OpenDataFile();
    std::optional<std::string> damage = CheckDataFile(f);
    if (c.reason == nullptr) {
      EXPECT_FALSE(damage.has_value()) << c.name << ": " << damage.value_or("");
    } else {
      ASSERT_TRUE(damage.has_value()) << c.name;
      EXPECT_NE(std::string::npos, damage->find(c.reason)) << c.name << ": " << *damage;
      // Every refusal starts with the same prefix naming the data file and fits on one line.
      EXPECT_EQ(0u, damage->find("ktdata.dat is damaged: ")) << *damage;
      EXPECT_EQ(std::string::npos, damage->find('\n'));
    }
    f.Close();
    // Matching bytes before and after show that the check leaves the file unchanged, even when it
    // refuses it.
    EXPECT_EQ(before, dir.Slurp(kDataFileName)) << c.name;
  }
}

}  // namespace
}  // namespace kt
