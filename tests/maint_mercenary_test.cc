// The Mercenaries' hiring and moves on small universes with scripted draws,
// and whole seeded runs with both factions.
#include "maint/mercenary_turn.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/radio_file.h"
#include "maint/maint_run.h"
#include "tests/maint_fixture.h"
#include "tests/maint_universe.h"

namespace kt::testing {
namespace {

// Each test edits the fixture universe with these helpers before calling Start, so the Maint it
// builds sees the edited sectors.
class MercenaryTest : public MaintFixture {
 protected:
  // Overwrites the fighters, their owner and the mines of one sector and keeps its other fields.
  // In these tests an owner of -2 marks Mercenary forces and -1 Xannor ones, as the expected news
  // lines show.
  void Defend(int s, double fighters, double owner, double mines = 0) {
    SectorRecord rec = universe.Sector(s);
    rec.Fighters = fighters;
    rec.FighterOwner = owner;
    rec.Mines = mines;
    universe.PutSector(s, rec);
  }
  // A line of sectors 1 - 2 - ... - 30.
  void Line() {
    // Sector s warps to s + 1 for each sector below the last, so a route from 10 to 16 must pass
    // 11 through 15 in that order.
    for (int s = 1; s < kSize.sectors; ++s) universe.Link(s, {s + 1});
  }
};

// Taxes of 30000 buy 30000 / 10 = 3000 Mercenaries. No force holds more than 2500, so they are
// split 2500 into sector 20 and 500 into sector 6. Sector 16 already holds fighters, so it is
// passed over and keeps its 10.
TEST_F(MercenaryTest, TaxesHireOneMercenaryPerTenCreditsInForcesOfAtMost2500) {
  Defend(16, 10, 3);
  // Sector 1 + RandomInt(29): 16 holds fighters, then 20, then 6.
  random = ScriptedRandom({0.5, 0.65, 0.17});
  Maint& m = Start();
  EXPECT_EQ(3000, HireMercenaries(m, 30000));
  EXPECT_EQ(2500, Sector(20).Fighters);
  EXPECT_EQ(-2, Sector(20).FighterOwner);
  EXPECT_EQ(500, Sector(6).Fighters);
  EXPECT_EQ(10, Sector(16).Fighters);
  EXPECT_TRUE(InNews("  -  The goverment has hired 3000 Mercenaries to help Fight the Xannor!"));

  // Clears the captured output so that the checks below see only the second run's news.
  out.str("");
  Maint& poor = Start();
  // 9 credits is less than the 10 one Mercenary costs. The report heading is still written, but no
  // hiring line is.
  poor.TaxTotal = 9;
  MercenaryTurn(poor);
  EXPECT_TRUE(InNews("  -  Mercenary Report:"));
  EXPECT_FALSE(Said("The goverment has hired"));
}

// The force walks 11 and then 12. At player 3's defence it hands over all of its fighters (1000 +
// 40 = 1040 under owner 3), leaves sector 10 empty and radios that player once, with -2 as the
// sender.
TEST_F(MercenaryTest, AForceJoinsAPlayersDefenceAndTellsHimByRadio) {
  Line();
  universe.AddPlayer(3, "Lucky Lou", 1);
  Defend(10, 1000, -2);
  Defend(12, 40, 3);
  random = ScriptedRandom({0.5, 0.5});  // target sector 16; 0.5 is no attack (needs above 0.95)
  Maint& m = Start();
  MoveMercenaries(m, 10);
  EXPECT_EQ(0, Sector(10).Fighters);
  EXPECT_EQ(1040, Sector(12).Fighters);
  EXPECT_EQ(3, Sector(12).FighterOwner);
  EXPECT_TRUE(Said(" - 1000 Mercenaries moving from sector 10 "));
  EXPECT_TRUE(InNews("*** 1000 Mercenaries joined Lucky Lou's Defense force in Sector 12!"));
  ASSERT_EQ(1u, m.side.NewRadio().size());
  RadioMessage told = DecodeRadio(m.side.NewRadio()[0]);
  EXPECT_EQ(3, told.Recipient);
  EXPECT_EQ(-2, told.Sender);
}

// On the way the force absorbs the 200 Mercenaries of sector 11 (1000 + 200 = 1200). It beats the
// 300 Xannor fighters of sector 12 without loss, leaving 12 empty with owner 0, and reaches 16
// with all 1200.
TEST_F(MercenaryTest, MercenariesAlwaysFightTheXannorAndMergeWithTheirOwn) {
  Line();
  Defend(10, 1000, -2);
  Defend(11, 200, -2);
  Defend(12, 300, -1);
  random = ScriptedRandom({0.5, 0.4});  // target 16; then every battle round costs the Xannor
  Maint& m = Start();
  MoveMercenaries(m, 10);
  EXPECT_EQ(0, Sector(11).Fighters) << "merged into the passing force";
  EXPECT_TRUE(InNews("*** 1200 Mercenaries attacking 300 fighters beloning to The Xannor!"));
  EXPECT_TRUE(InNews("The Mercenaries Won!"));
  EXPECT_EQ(0, Sector(12).Fighters);
  EXPECT_EQ(0, Sector(12).FighterOwner);
  EXPECT_EQ(1200, Sector(16).Fighters);
  EXPECT_EQ(-2, Sector(16).FighterOwner);
}

// A planet's 250.7 fighters are taken as 250, so the sector holds 500 + 250 = 750. The force then
// stops on the planet's sector and never reaches its target 16.
TEST_F(MercenaryTest, AForceStripsAPlanetOfItsFightersAndStaysThere) {
  Line();
  Defend(10, 500, -2);
  PlanetRecord p;
  p.Name = "Depot";
  p.NameLength = 5;
  p.Fighters = 250.7;
  PutPlanet(2, p);
  SectorRecord rec = universe.Sector(13);
  rec.Planet = 2;
  universe.PutSector(13, rec);
  random = ScriptedRandom({0.5});
  Maint& m = Start();
  MoveMercenaries(m, 10);
  EXPECT_EQ(750, Sector(13).Fighters);
  EXPECT_EQ(-2, Sector(13).FighterOwner);
  EXPECT_EQ(0, Planet(2).Fighters);
  EXPECT_EQ(0, Sector(16).Fighters);
  EXPECT_TRUE(InNews(" - 500 Mercenaries captured planet Depot!"));
  EXPECT_TRUE(InNews(" - 500 Mercenaries taking 250 fighters from planet Depot!"));
}

// A force of 50 enters sector 11, which holds 3 mines. One mine is spent (3 to 2), the force dies
// there, and nothing arrives at 16.
TEST_F(MercenaryTest, MinesThatKillAForceEndItsTurn) {
  Line();
  Defend(10, 50, -2);
  Defend(11, 0, 0, 3);
  random = ScriptedRandom({0.5, 0.99});  // target 16; the mines then draw 10000, 9999 ...
  Maint& m = Start();
  MoveMercenaries(m, 10);
  EXPECT_TRUE(InNews("*** 50 mercenaries hit sector mines in sector 11!"));
  EXPECT_TRUE(InNews("*** The mercenariers were killed!"));
  EXPECT_EQ(2, Sector(11).Mines);
  EXPECT_EQ(0, Sector(16).Fighters);
}

// Only 10 to 11 is linked, so no path to 16 exists. The force stays whole where it is, no battle
// happens, and the failure is written to the news.
TEST_F(MercenaryTest, AForceWithNoWayToItsTargetStaysWhereItStands) {
  universe.Link(10, {11});
  Defend(10, 700, -2);
  Defend(16, 80, 3);
  random = ScriptedRandom({0.5});  // target 16, unreachable
  Maint& m = Start();
  MoveMercenaries(m, 10);
  EXPECT_EQ(700, Sector(10).Fighters);
  EXPECT_EQ(-2, Sector(10).FighterOwner);
  EXPECT_EQ(80, Sector(16).Fighters) << "no fighters destroyed without a battle";
  EXPECT_EQ(3, Sector(16).FighterOwner);
  EXPECT_TRUE(InNews("*** Error - Sector path not found - from sector 10 to sector  16"));
}

// Whole runs on a generated universe: they end, and the same draws give the same files.
TEST(MaintWholeRunTest, SeededRunsOnAGeneratedUniverseEndAndRepeatExactly) {
  // Holds round 0's folder, as file name to content, for comparison with round 1.
  std::map<std::string, std::string> first;
  for (int round = 0; round < 2; ++round) {
    // Each round rebuilds the same seed-77 universe in a fresh folder, so both runs start from
    // identical files.
    ScopedTempDir dir;
    MakeMidGameUniverse(77);
    FixedClock clock({2026, 3, 15}, 12 * 3600);
    SeededRandom random(99);
    std::ostringstream out, err;
    UniverseImage::IoCounts io;
    // The run must succeed, and through the counters it must read the data file once and write it
    // once.
    ASSERT_EQ(0, RunKtMaint(clock, random, out, err, &io)) << err.str();
    EXPECT_EQ(1, io.FileReads);
    EXPECT_EQ(1, io.FileWrites);
    EXPECT_NE(std::string::npos, out.str().find("Processing the Xannor....."));
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files[e.path().filename().string()] = dir.Slurp(e.path().filename().string());
    // Map equality compares every file name and every byte, so a single different draw or time
    // stamp fails round 1.
    if (round == 0) first = files;
    else EXPECT_TRUE(first == files);
  }
}

}  // namespace
}  // namespace kt::testing
