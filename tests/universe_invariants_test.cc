/*
 * Runs the universe generator end to end on a prepared game and checks what it leaves behind:
 * every invariant across twelve seeds, the order of the stages it reports, the newspaper and alias
 * side files, the ports' first refresh day and its running time. PreparedGame supplies record 1
 * and the player records. GenerateUniverse fills the game in memory, and PutNewGameInPlace writes
 * it out so OpenDataFile can read it back.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "init/new_game_files.h"
#include "init/universe.h"
#include "tests/temp_dir.h"
#include "tests/universe_checks.h"

namespace kt {
namespace {

using testing::RecordingProgress;
using testing::ScopedTempDir;
using testing::UniverseLayout;
using Stage = UniverseProgress::Stage;

// A new game with record 1 and the player records as KT-INIT makes them
// before it calls the generator.
NewGame PreparedGame(int hq, int start_year = 26, int last_player = 51) {
  NewGame game;
  Record config;
  // Record 1 carries only the start year, the last player record and the HQ sector; every player
  // record is a copy of one record with empty text.
  SetNumber(config, config_field::kStartYear, start_year);
  SetNumber(config, config_field::kLastPlayerRec, last_player);
  SetNumber(config, config_field::kXannorHQ, hq);
  game.At(1) = config;
  Record player;
  SetText(player, "");
  for (int r = 2; r <= last_player; ++r) game.At(r) = player;
  return game;
}

const Date kCreationDate{2026, 3, 15};

TEST(Universe, KeepsEveryInvariantOverManySeeds) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScopedTempDir dir;
    // The HQ sector varies with the seed and stays within 8..997, since seed * 77 % 990 lies in
    // 0..989; seed 12 gives 8 + 924 = 932.
    const int hq = 8 + static_cast<int>(seed * 77 % 990);
    NewGame game = PreparedGame(hq);
    SeededRandom random(seed);
    FixedClock clock(kCreationDate, 3600);
    RecordingProgress progress;
    GenerateUniverse(game, random, clock, progress);
    PutNewGameInPlace(game);

    DataFile check = OpenDataFile();
    // 1426 records are the last planet record of the standard layout.
    EXPECT_EQ(1426, check.RecordCount());
    testing::ExpectUniverseInvariants(check, progress, UniverseLayout{}, hq, DayNumber(26, kCreationDate));
    // The loop stops at the first failing seed, so one broken seed does not bury the output under
    // the failures of later seeds.
    if (HasFailure()) return;
  }
}

TEST(Universe, ReportsItsStepsInOrder) {
  ScopedTempDir dir;
  NewGame game = PreparedGame(500);
  SeededRandom random(3);
  FixedClock clock(kCreationDate);
  RecordingProgress progress;
  GenerateUniverse(game, random, clock, progress);

  EXPECT_EQ((std::vector<Stage>{Stage::kSectors, Stage::kWarps, Stage::kWormholes, Stage::kVerifying,
                                Stage::kShortcuts, Stage::kWritingSectors, Stage::kPorts, Stage::kPortRecords,
                                Stage::kPlanets, Stage::kXannor, Stage::kNewspaper, Stage::kAliasFile,
                                Stage::kRadioFile}),
            progress.stages);
  // There are 999 verify reports, starting at sector 2 and ending at 1000; sector 1 is never a
  // target.
  ASSERT_EQ(999u, progress.verified.size());
  EXPECT_EQ(2, progress.verified.front());
  EXPECT_EQ(1000, progress.verified.back());
  EXPECT_EQ(1000, progress.sectors_written);
  ASSERT_EQ(300u, progress.ports_written.size());
  EXPECT_EQ(300, progress.ports_written.back());
  // PortsWritten comes once, after all 300 PortWritten calls, the last of which is port 300.
  EXPECT_EQ(1, progress.ports_done);
}

TEST(Universe, WritesFreshSideFiles) {
  ScopedTempDir dir;
  // Old side files are put in place first, so the test shows that the generator replaces the names
  // and the news and removes the radio file instead of keeping them.
  dir.Write("ktmesg.dat", "old news\r\n");
  dir.Write("ktname.dat", "Ann,Lee,Red,Baron\r\n");
  dir.Write("ktrmsg.dat", std::string(86 * 3, 'x'));
  NewGame game = PreparedGame(500);
  SeededRandom random(5);
  // 13 * 3600 + 5 * 60 + 9 = 47109 seconds, which the news lines show as 13:05:09, followed by the
  // date as month-day-year.
  FixedClock clock(Date{2026, 7, 4}, 13 * 3600 + 5 * 60 + 9);
  UniverseProgress silent;
  GenerateUniverse(game, random, clock, silent);
  PutNewGameInPlace(game);

  EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\n", dir.Slurp("ktname.dat"));
  EXPECT_EQ(
      "13:05:09 07-04-2026 **********************\r\n"
      "13:05:09 07-04-2026 **********************\r\n"
      "13:05:09 07-04-2026 **                  **\r\n"
      "13:05:09 07-04-2026 ** Game Initialized **\r\n"
      "13:05:09 07-04-2026 **                  **\r\n"
      "13:05:09 07-04-2026 **********************\r\n"
      "13:05:09 07-04-2026 **********************\r\n",
      dir.Slurp("ktmesg.dat"));
  EXPECT_FALSE(dir.Exists("ktrmsg.dat"));
}

// Early in January the ports' refresh day lies before day 1 of the year.
TEST(Universe, PortsStartTenDaysBackEvenInJanuary) {
  ScopedTempDir dir;
  NewGame game = PreparedGame(42, 27);
  SeededRandom random(9);
  FixedClock clock(Date{2027, 1, 3});
  UniverseProgress silent;
  GenerateUniverse(game, random, clock, silent);
  PutNewGameInPlace(game);
  DataFile check = OpenDataFile();
  // Port p is record 1051 + p. January 3 is day 3, and ten days back gives 3 - 10 = -7.
  for (int p : {1, 150, 300})
    EXPECT_EQ(-7, check.GetNumber(1051 + p, port_field::kRefreshDay)) << "port " << p;
}

TEST(Universe, GeneratesWellUnderASecond) {
  ScopedTempDir dir;
  NewGame game = PreparedGame(777);
  SeededRandom random(11);
  FixedClock clock(kCreationDate);
  UniverseProgress silent;
  const auto start = std::chrono::steady_clock::now();
  GenerateUniverse(game, random, clock, silent);
  // Only GenerateUniverse is timed; nothing is written to disk, because PutNewGameInPlace is not
  // called.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The time is recorded as a test property, so it appears in the results even when the test
  // passes.
  RecordProperty("generate_ms", std::to_string(ms));
  EXPECT_LT(ms, 1000.0);
}

}  // namespace
}  // namespace kt
