/*
 * Tests how LoadConfig reads record 1 of the data file into a ConfigRecord and corrects
 * out-of-range settings differently for each program. It also tests how ConfigRecord derives
 * record numbers and counts from the stored bounds. LoadConfigTest encodes settings with
 * EncodeConfig and writes them as record 1, then loads them once for each program. The returned
 * record carries the corrections, while the file keeps the stored values, except for a missing
 * headquarters sector, which is written back. Other tests cover the scoreboard path's stored
 * length, day numbers from a two-digit base year, and bounds outside the universe or damaged.
 */
#include "gamedata/config.h"

#include <gtest/gtest.h>

#include "gamedata/fields.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

class LoadConfigTest : public ::testing::Test {
 protected:
  void Store(const ConfigRecord& c) {
    Record r;
    EncodeConfig(c, r);
    file_.WriteRecord(1, r);
  }
  ScopedTempDir dir_;
  // Members are built in declaration order, so dir_ exists before the data file is opened and the
  // file lands in the temporary directory.
  DataFile file_ = OpenDataFile();
};

// Each value here lies outside at least one program's accepted range, so every program's own
// correction shows in the table below.
ConfigRecord OutOfRange() {
  ConfigRecord c;
  c.ScoreboardPath = "";
  c.TurnsPerDay = 3000;
  c.LocalEcho = 5;
  c.LotteryPlays = 0;
  c.GenesisPorts = 10;
  c.XannorHQ = 300;
  c.MaxHolds = 4;
  return c;
}

TEST_F(LoadConfigTest, EachProgramCorrectsOutOfRangeValuesItsOwnWay) {
  Store(OutOfRange());
  struct Expected {
    Program program;
    bool local;
    std::string path;
    int turns, echo, lottery, genesis, max_holds;
  };
  // One row per program and local flag: the game turns 3000 turns into 500 and 4 holds into 1000.
  // Maintenance keeps 3000 turns and gives 250 holds. Reinit gives 50 holds, and the editor leaves
  // the empty scoreboard path empty.
  const Expected table[] = {
      {Program::kGame, true, "ktscore.asc", 500, -1, 0, 200, 1000},
      {Program::kGame, false, "ktscore.asc", 500, 5, 0, 200, 1000},
      {Program::kMaintenance, false, "NUL", 3000, -1, 1, 10, 250},
      {Program::kReinit, true, "NUL", 3000, -1, 1, 200, 50},
      {Program::kReinit, false, "NUL", 3000, 5, 1, 200, 50},
      {Program::kConfigEditor, false, "", 3000, -1, 1, 200, 1000},
  };
  for (const Expected& e : table) {
    ConfigRecord c = LoadConfig(file_, e.program, e.local);
    SCOPED_TRACE(static_cast<int>(e.program));
    EXPECT_EQ(e.path, c.ScoreboardPath);
    EXPECT_EQ(e.turns, c.TurnsPerDay);
    EXPECT_EQ(e.echo, c.LocalEcho);
    EXPECT_EQ(e.lottery, c.LotteryPlays);
    EXPECT_EQ(e.genesis, c.GenesisPorts);
    EXPECT_EQ(e.max_holds, c.MaxHolds);
  }
  // Corrections stay in memory.
  EXPECT_EQ(4, file_.GetNumber(1, config_field::kMaxHolds));
  EXPECT_EQ(3000, file_.GetNumber(1, config_field::kTurnsPerDay));
}

TEST_F(LoadConfigTest, ValuesInsideEachProgramsRangeAreKept) {
  ConfigRecord c = OutOfRange();
  c.TurnsPerDay = 2000;
  c.GenesisPorts = 301;
  c.MaxHolds = 1000;
  c.LotteryPlays = 9;
  Store(c);
  // A value one program keeps can be corrected by another: 301 genesis ports stay for the game and
  // the editor but become 200 for reinit, and 1000 holds stay for the game but become 250 for
  // maintenance.
  EXPECT_EQ(2000, LoadConfig(file_, Program::kGame).TurnsPerDay);
  EXPECT_EQ(301, LoadConfig(file_, Program::kGame).GenesisPorts);
  EXPECT_EQ(301, LoadConfig(file_, Program::kConfigEditor).GenesisPorts);
  EXPECT_EQ(200, LoadConfig(file_, Program::kReinit).GenesisPorts);
  EXPECT_EQ(1000, LoadConfig(file_, Program::kGame).MaxHolds);
  EXPECT_EQ(250, LoadConfig(file_, Program::kMaintenance).MaxHolds);
  EXPECT_EQ(9, LoadConfig(file_, Program::kGame).LotteryPlays);
}

// Settings keep their fractions as stored: a correction compares the stored
// number, and only record numbers are rounded (half to even).
TEST_F(LoadConfigTest, SettingsKeepTheNumberStored) {
  ConfigRecord c = OutOfRange();
  c.LotteryPlays = 3.5;
  c.TurnsPerDay = 99.5;
  c.MaxHolds = 50.5;
  c.StartHolds = 10.25;
  c.DeleteAfterDays = 1.5;
  c.LastMaintenanceDay = 100.5;
  c.LastPlayerRec = 50.5;
  c.LastSectorRec = 1051.5;
  c.XannorHQ = 85.5;
  Store(c);
  const ConfigRecord game = LoadConfig(file_, Program::kGame);
  EXPECT_EQ(3.5, game.LotteryPlays);
  // The stored 99.5 is compared as it is, not rounded to 100, so it counts as below the minimum
  // and becomes 500.
  EXPECT_EQ(500, game.TurnsPerDay);  // 99.5 is below 100
  EXPECT_EQ(50.5, game.MaxHolds);
  EXPECT_EQ(10.25, game.StartHolds);
  EXPECT_EQ(1.5, game.DeleteAfterDays);
  EXPECT_EQ(100.5, game.LastMaintenanceDay);
  EXPECT_EQ(85.5, game.XannorHQ);
  // Only record numbers round half to even: 85.5 gives 86, 50.5 gives 50 and 1051.5 gives 1052. So
  // Players is 50 - 1 = 49, Sectors is 1052 - 50 = 1002 and sector 7 is record 57.
  EXPECT_EQ(86, game.XannorSector());
  EXPECT_EQ(50, game.LastPlayerRecord());
  EXPECT_EQ(1052, game.LastSectorRecord());
  EXPECT_EQ(49, game.Players());
  EXPECT_EQ(1002, game.Sectors());
  EXPECT_EQ(50 + 7, game.SectorRecord(7));
  c.TurnsPerDay = 100.5;
  c.MaxHolds = 1000.5;
  Store(c);
  // 100.5 is not below 100 and keeps its fraction; 1000.5 is above the game's limit and becomes
  // 1000, while reinit gives 50.
  EXPECT_EQ(100.5, LoadConfig(file_, Program::kGame).TurnsPerDay);
  EXPECT_EQ(1000, LoadConfig(file_, Program::kGame).MaxHolds);  // above 1000
  EXPECT_EQ(50, LoadConfig(file_, Program::kReinit).MaxHolds);
}

TEST_F(LoadConfigTest, MissingHeadquartersIsWrittenBackAsSector85) {
  for (Program p : {Program::kGame, Program::kMaintenance, Program::kReinit}) {
    ConfigRecord c = OutOfRange();
    c.XannorHQ = 0;
    Store(c);
    // A byte snapshot taken before loading, to show that the write-back touches nothing but the
    // headquarters field.
    Record before = file_.ReadRecord(1);
    EXPECT_EQ(85, LoadConfig(file_, p).XannorHQ);
    Record after = file_.ReadRecord(1);
    EXPECT_EQ(85, GetNumber(after, config_field::kXannorHQ));
    for (int i = 0; i < kRecordSize; ++i)
      if (i < 117 || i >= 121) {
        EXPECT_EQ(before.bytes[i], after.bytes[i]) << i;
      }
  }
  // The editor writes it back only when it shows its menu.
  ConfigRecord c = OutOfRange();
  c.XannorHQ = 0;
  Store(c);
  EXPECT_EQ(85, LoadConfig(file_, Program::kConfigEditor).XannorHQ);
  // The editor's loaded record says 85 while the file still holds 0.
  EXPECT_EQ(0, file_.GetNumber(1, config_field::kXannorHQ));
}

TEST_F(LoadConfigTest, MissingFileReadsAsZerosWithDefaults) {
  // With nothing stored, fields decode as zeros, turns per day is corrected to 500, and writing
  // the headquarters default creates record 1.
  ConfigRecord c = LoadConfig(file_, Program::kGame, true);
  EXPECT_EQ(0, c.LastPlayerRec);
  EXPECT_EQ(500, c.TurnsPerDay);
  EXPECT_EQ(85, c.XannorHQ);
  EXPECT_EQ(1, file_.RecordCount());  // the headquarters default was written
}

TEST(ConfigRecord, DecodesTheScoreboardPathByItsLengthAndKeepsFileStamp) {
  Record r;
  // The text carries two trailing blanks; the length field 18 decides how many characters form the
  // path, so blanks inside that length are kept.
  SetText(r, "C:\\BBS\\SCORE.ASC  ");
  SetNumber(r, config_field::kScoreboardPathLength, 18);
  SetNumber(r, config_field::kFileStamp, 6324);
  SetNumber(r, config_field::kLastPlayerRec, 51);
  SetNumber(r, config_field::kLastSectorRec, 1051);
  ConfigRecord c = DecodeConfig(r);
  EXPECT_EQ("C:\\BBS\\SCORE.ASC  ", c.ScoreboardPath);  // trailing blanks that were part of it survive
  EXPECT_EQ(6324, c.FileStamp);
  // With player records ending at 51, sector n is record 51 + n: sector 1 is 52, sector 52 is 103,
  // and 1051 - 51 gives 1000 sectors.
  EXPECT_EQ(52, c.SectorRecord(1));
  EXPECT_EQ(103, c.SectorRecord(52));
  EXPECT_EQ(1000, c.Sectors());
}

TEST(DayNumber, CountsFromTheBaseYear) {
  // Day 1 is 1 January of the base year: 1991's 365 days plus 61 days up to 1 March of the leap
  // year 1992 give 426.
  EXPECT_EQ(426, DayNumber(91, Date{1992, 3, 1}));
  EXPECT_EQ(1, DayNumber(91, Date{1991, 1, 1}));
  EXPECT_EQ(60, DayNumber(92, Date{1992, 2, 29}));
  EXPECT_EQ(61, DayNumber(92, Date{1992, 3, 1}));  // leap year
  EXPECT_EQ(60, DayNumber(93, Date{1993, 3, 1}));
  // A base year above today's two-digit year counts into the next century:
  // 1 January 2000 with base 99 is 365 days after 1 January 1999.
  EXPECT_EQ(366, DayNumber(99, Date{2000, 1, 1}));
  // The count runs on across a year's end without a gap.
  EXPECT_EQ(DayNumber(26, Date{2026, 12, 31}) + 1, DayNumber(26, Date{2027, 1, 1}));
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

TEST(ConfigRecord, PortAndPlanetNumbersOutsideTheUniverseNameNone) {
  // With 4 ports and 3 planets, stored values outside 1 to 4 give 0 (no port), 3.5 rounds to port
  // 4, and values far beyond int range such as 1e9 or 1e38 also give 0.
  ConfigRecord c = testing::DefaultConfig({.players = 5, .sectors = 20, .ports = 4, .planets = 3});
  const std::pair<double, int> ports[] = {{1, 1}, {4, 4}, {5, 0}, {0, 0}, {-1, 0}, {3.5, 4}, {1e9, 0}, {-1e30, 0}, {1e38, 0}};
  for (auto [stored, port] : ports) EXPECT_EQ(port, c.PortNumber(stored)) << stored;
  EXPECT_EQ(3, c.PlanetNumber(3));
  EXPECT_EQ(0, c.PlanetNumber(4));
}

// Record bounds of a damaged record 1 (as large as a field holds, of either
// sign) decode to values whose differences are still whole numbers: the
// universe's counts are absurd, never undefined.
TEST(ConfigRecord, DamagedBoundsDecodeWithinRange) {
  Record r;
  SetNumber(r, config_field::kLastPlayerRec, 1e10);
  SetNumber(r, config_field::kLastSectorRec, -1.7e38);
  SetNumber(r, config_field::kLastPortRec, 1.7e38);
  SetNumber(r, config_field::kLastPlanetRec, -1e10);
  ConfigRecord c = DecodeConfig(r);
  // 1e10 decodes as 1e9 and -1.7e38 as -1e9, so differences stay within int: sectors are -1e9 -
  // 1e9 = -2e9 and ports 1e9 - (-1e9) = 2e9.
  EXPECT_EQ(1000000000, c.LastPlayerRecord());
  EXPECT_EQ(-1000000000, c.LastSectorRecord());
  EXPECT_EQ(-2000000000, c.Sectors());
  EXPECT_EQ(2000000000, c.Ports());
  EXPECT_EQ(-2000000000, c.Planets());
  EXPECT_EQ(0, c.PlanetNumber(5));
}

}  // namespace
}  // namespace kt
