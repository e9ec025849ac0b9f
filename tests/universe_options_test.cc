/*
 * Checks the generator under UniverseOptions for a 20-player game: kept record bounds, newspaper
 * preface lines, prophecy radio messages and a first shortcut span. It then reads back the written
 * config record, sector and port records, the news file and the radio file to see that each option
 * took effect.
 */
#include <gtest/gtest.h>

#include "gamedata/fields.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "init/new_game_files.h"
#include "init/universe.h"
#include "tests/temp_dir.h"
#include "tests/universe_checks.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// What KTREINIT asks of the generator: the old game's bounds, the prophecy
// lines before the newspaper banner and the prophecy messages in the radio file.
TEST(UniverseOptions, KeepsOldBoundsAndWritesGivenNewsAndRadio) {
  ScopedTempDir dir;
  NewGame game;
  Record config;
  SetNumber(config, config_field::kStartYear, 26);
  SetNumber(config, config_field::kLastPlayerRec, 21);
  SetNumber(config, config_field::kXannorHQ, 600);
  game.At(1) = config;
  // Records 2 through 21 are empty player records, so sector 1 is record 22.
  for (int r = 2; r <= 21; ++r) game.At(r) = Record{};

  UniverseOptions options;
  // The bounds are saved as given in record 1, even though they differ from the standard 1051,
  // 1351 and 1426.
  options.KeptBounds = UniverseOptions::Bounds{1031, 1341, 1426};
  const std::string prophecy = "** The Prophesy has been fulfilled by Star Lord!! **";
  options.NewsPreface = {prophecy, prophecy, prophecy};
  for (int i = 0; i < 5; ++i) options.RadioMessages.push_back(RadioMessage{50, -2, -2, prophecy});
  options.FirstShortcutSpan = 100;
  SeededRandom random(4);
  FixedClock clock(Date{2026, 5, 1}, 60);
  testing::RecordingProgress progress;
  GenerateUniverse(game, random, clock, progress, options);
  PutNewGameInPlace(game);

  DataFile check = OpenDataFile();
  const Record saved = check.ReadRecord(1);
  EXPECT_EQ(1031, GetNumber(saved, config_field::kLastSectorRec));
  EXPECT_EQ(1341, GetNumber(saved, config_field::kLastPortRec));
  EXPECT_EQ(1426, GetNumber(saved, config_field::kLastPlanetRec));
  // Sector s is record 21 + s, port p record 1031 + p, planet p record 1341 + p.
  EXPECT_EQ(2, DecodeSector(check.ReadRecord(22)).Warps[0]);
  // Record 621 is sector 600, the HQ set in the config record, and it holds 100000 fighters.
  EXPECT_EQ(100000, DecodeSector(check.ReadRecord(621)).Fighters);
  EXPECT_EQ("Earth", DecodePort(check.ReadRecord(1032)).Name);
  // Record 1331 is port 300, the last port. Record 1342, planet 1, is left as an empty record.
  EXPECT_EQ("Slaver III", DecodePort(check.ReadRecord(1331)).Name);
  EXPECT_EQ(Record{}, check.ReadRecord(1342));

  const std::string news = dir.Slurp("ktmesg.dat");
  // The news must start at offset 0 with the three preface lines, each ending in CRLF. The banner
  // follows, stamped 00:01:00 from the clock's 60 seconds.
  EXPECT_EQ(0u, news.find(prophecy + "\r\n" + prophecy + "\r\n" + prophecy + "\r\n00:01:00 05-01-2026 ****"));
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(5, radio.Count());
  for (int n = 1; n <= 5; ++n) {
    RadioMessage m = radio.Read(n);
    EXPECT_EQ(50, m.Counter);
    EXPECT_EQ(-2, m.Recipient);
    EXPECT_EQ(-2, m.Sender);
    // Each message text comes back padded with spaces to 74 characters.
    EXPECT_EQ(prophecy + std::string(74 - prophecy.size(), ' '), m.Text);
  }
}

}  // namespace
}  // namespace kt
