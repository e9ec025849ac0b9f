// The steps of the maintenance run, one by one, on a small universe with a
// pinned clock and scripted draws.
#include <gtest/gtest.h>

#include "gamedata/alias_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "maint/delete_player.h"
#include "maint/maint_steps.h"
#include "tests/maint_fixture.h"
#include "tests/maint_universe.h"

namespace kt::testing {
namespace {

using MaintStepsTest = MaintFixture;

// Adds a player at the given record with no cloak, the given killer (0 means alive) and the given
// last call day. Returns the stored record so that callers can change more fields and put it back.
PlayerRecord Dead(FixtureUniverse& u, int record, const std::string& alias, double killer, double last_call) {
  PlayerRecord p = u.AddPlayer(record, alias, 9);
  p.Cloak = 0;
  p.KilledBy = killer;
  p.LastCallDay = last_call;
  u.PutPlayer(record, p);
  return p;
}

// The night's deletions made together leave every record, radio message and
// visible sector as deleting the players one after another does: dead
// players killed by each other, team mates, owners of planets and fighters.
TEST(DeletePlayersTest, TogetherTheyLeaveWhatOneAfterAnotherLeaves) {
  ScopedTempDir dir;
  MakeMidGameUniverse(7, {60, 200, 40, 20, 300, 20});
  FixedClock clock(Date{2026, 3, 15}, 12 * 3600);
  ScriptedRandom random;
  std::ostringstream out;
  size_t deleted = 0;
  // Each call loads a fresh image of the same file, so both ways of deleting start from identical
  // data. Every player whose killer is nonzero is deleted.
  auto deleting = [&](bool together) {
    UniverseImage image;
    image.Load(kDataFileName);
    Maint m(image, CorrectConfig(DecodeConfig(image.ReadRecord(1)), Program::kMaintenance), clock, random, out);
    m.side.Load();
    // One entry per player record plus index 0, all set to 5, so any entry the deletions change
    // shows up in the result.
    m.VisibleSector.assign(static_cast<size_t>(m.LastPlayer()) + 1, 5);
    std::vector<int> dead;
    for (int p = 2; p <= m.LastPlayer(); ++p)
      if (image.Number(p, player_field::kKilledBy) != 0) dead.push_back(p);
    deleted = dead.size();
    if (together) {
      DeletePlayers(m, dead);
    } else {
      for (int p : dead) DeletePlayer(m, p);
    }
    // Every record's bytes followed by the old radio messages. Together with VisibleSector this is
    // the whole state compared between the two ways.
    std::string bytes;
    for (int r = 1; r <= image.RecordCount(); ++r) {
      const Record rec = image.ReadRecord(r);
      bytes.append(rec.bytes.begin(), rec.bytes.end());
    }
    for (const RadioBytes& b : m.side.OldRadio()) bytes.append(b.begin(), b.end());
    return std::make_pair(bytes, m.VisibleSector);
  };
  const auto one_by_one = deleting(false);
  EXPECT_EQ(one_by_one, deleting(true));
  // Seed 7 must yield at least five dead players for the comparison to cover more than a trivial
  // case.
  EXPECT_GE(deleted, 5u);
}

TEST_F(MaintStepsTest, DeletesDeadPlayersLastSeenOnTheCutoffAndEveryTraceOfThem) {
  Dead(universe, 2, "Dead Old", 3, kToday - 14);      // exactly on the cutoff: deleted
  Dead(universe, 3, "Dead Recent", 2, kToday - 13);   // a day later: kept, his killer is gone
  Dead(universe, 4, "Alive Old", 0, 1);               // alive: never deleted
  PlayerRecord cloaked = Dead(universe, 5, "Cloaked Dead", 3, 1);
  cloaked.Cloak = -1;  // runs out today: not checked for deletion until the next run
  universe.PutPlayer(5, cloaked);
  PlayerRecord two_days = Dead(universe, 6, "Two Days", 0, kToday);
  two_days.Cloak = -2;
  universe.PutPlayer(6, two_days);
  Dead(universe, 7, "Victim", 2, kToday);
  PlayerRecord dead_old = universe.Player(2);
  dead_old.Team = 1;
  dead_old.LotteryPlays = 2;
  universe.PutPlayer(2, dead_old);
  TeamRecord team = universe.Team(1);
  team.Name = "Crew";
  team.NameLength = 4;
  team.Members = {3, 2, 0, 2};
  universe.PutTeam(1, team);
  PlanetRecord planet;
  planet.Name = "Home";
  planet.NameLength = 4;
  planet.Owner = 2;
  planet.GroundForces = 50;
  PutPlanet(2, planet);
  SectorRecord sector = universe.Sector(9);
  sector.Fighters = 100;
  sector.FighterOwner = 2;
  universe.PutSector(9, sector);
  {
    RadioFile radio;
    radio.Open();
    radio.Append({1, 2, 3, "to him"});
    radio.Append({1, 4, 2, "from him"});
    radio.Append({1, 4, 3, "not his"});
  }

  Maint& m = Start();
  // Entries 0 to 7, one per player record and each set to 9. Only the deleted player's entry is
  // expected to become 0.
  m.VisibleSector.assign(8, 9);
  // The cutoff is a parameter, so the test can set it to exactly player 2's last call day.
  CloaksAndDeletions(m, kToday - 14);

  PlayerRecord gone = Player(2);
  EXPECT_EQ(0, gone.NameLength);
  EXPECT_EQ(0, gone.Team);
  EXPECT_EQ(0, gone.LotteryPlays);
  EXPECT_EQ(0, m.VisibleSector[2]);
  EXPECT_EQ(9, m.VisibleSector[3]);
  // Player 2 sat in two of the team slots {3, 2, 0, 2}. Both are cleared without shifting, which
  // leaves {3, 0, 0, 0}.
  EXPECT_EQ((std::array<double, 4>{3, 0, 0, 0}), Team(1).Members);
  EXPECT_EQ(0, Planet(2).Owner);
  EXPECT_EQ(0, Planet(2).GroundForces);
  EXPECT_EQ(0, Sector(9).Fighters);
  EXPECT_EQ(0, Sector(9).FighterOwner);
  // Messages to or from player 2 get their counter set to 0. The message from 3 to 4 keeps its
  // counter of 1.
  const auto& radio = m.side.OldRadio();
  ASSERT_EQ(3u, radio.size());
  EXPECT_EQ(0, DecodeRadio(radio[0]).Counter);
  EXPECT_EQ(0, DecodeRadio(radio[1]).Counter);
  EXPECT_EQ(1, DecodeRadio(radio[2]).Counter);
  // Each player killed by the deleted one gets kDeletedKiller, whether or not he is old enough to
  // be deleted himself.
  EXPECT_EQ(kDeletedKiller, Player(3).KilledBy);
  EXPECT_EQ(kDeletedKiller, Player(7).KilledBy);
  EXPECT_TRUE(InNews("  - Dead Old deleted from game"));

  // 11, 9 and 12 are the lengths of "Dead Recent", "Alive Old" and "Cloaked Dead", so the
  // surviving records keep their names.
  EXPECT_EQ(11, Player(3).NameLength);
  EXPECT_EQ(9, Player(4).NameLength);
  EXPECT_EQ(0, Player(5).Cloak);
  EXPECT_EQ(12, Player(5).NameLength) << "a cloak that ran out today spares the deletion check";
  EXPECT_TRUE(InNews("*** Cloaking Device Energy Expired for Cloaked Dead!"));
  ASSERT_EQ(1u, m.side.NewRadio().size());
  RadioMessage told = DecodeRadio(m.side.NewRadio()[0]);
  // The expiry notice goes to player 5 from sender -2 with counter 1, and its text is padded to
  // the 74-character field.
  EXPECT_EQ((RadioMessage{1, 5, -2, PadField(74, "Your cloaking energy ran out at 12:00:00 on 03-15-2026!")}), told);
  // A cloak of -2 moves one step toward 0, to -1, and no expiry is announced for it.
  EXPECT_EQ(-1, Player(6).Cloak);
  EXPECT_FALSE(InNews("*** Cloaking Device Energy Expired for Two Days!"));
}

TEST_F(MaintStepsTest, PortsAboveThreeHundredThousandGetThePlague) {
  const double productions[][3] = {{100000, 100000, 100000}, {100000, 100000, 100001}, {50, 300000, 100}};
  for (int n = 1; n <= 3; ++n) {
    PortRecord port = universe.Port(n);
    for (int c = 0; c < 3; ++c) {
      port.Production[c] = productions[n - 1][c];
      port.Units[c] = 900000;
    }
    universe.PutPort(n, port);
  }
  // Port 1's productions sum to exactly 300000, port 2's to 300001 and port 3's to 300150. With
  // the draw 0.5, each plagued production above 100 becomes half of it plus 25, so 100001 becomes
  // 50025.5. Units are cut to ten times the new production only where they are above it: 900000
  // becomes 500250, but 150025 × 10 = 1500250 leaves 900000 alone.
  random.Push(0.5);
  Maint& m = Start();
  PortPlague(m);
  EXPECT_EQ(100000, Port(1).Production[2]) << "exactly 300000 is no plague";
  EXPECT_EQ(900000, Port(1).Units[2]);
  EXPECT_EQ((std::array<double, 3>{50025, 50025, 50025.5}), Port(2).Production);
  EXPECT_EQ((std::array<double, 3>{500250, 500250, 500255}), Port(2).Units);
  // Only productions above 100 are drawn anew.
  EXPECT_EQ((std::array<double, 3>{50, 150025, 100}), Port(3).Production);
  EXPECT_EQ((std::array<double, 3>{500, 900000, 1000}), Port(3).Units);
  EXPECT_TRUE(InNews("*** 2 ports contracted the plague and lost productivity! ***"));
}

TEST_F(MaintStepsTest, PlanetsGrowAtMostTenDaysAndCrowdedOnesGetThePlague) {
  PlanetRecord stale;
  stale.Name = "Stale";
  stale.NameLength = 5;
  stale.UpdateDay = kToday - 30;
  stale.UpdateMinute = 720;
  // First productivity 1000 over the ten counted days gives the 10000 of the first stock checked
  // below.
  stale.Production = {1000, 0.5, 1000};
  stale.Bank = 1000;
  PutPlanet(1, stale);
  PlanetRecord crowded;
  crowded.Name = "Crowded";
  crowded.NameLength = 7;
  crowded.UpdateDay = kToday;
  crowded.UpdateMinute = 720;
  crowded.Production = {400000, 400000, 400000};
  crowded.Stock = {3000000, 0, 0};
  PutPlanet(3, crowded);
  // Stale: no plague (0 against 10000). Crowded: 0.9 x 1.2M > 0.5 x 1M + 10000, then halved.
  random = ScriptedRandom({0, 0.5, 0.9, 0.5, 0.5});
  Maint& m = Start();
  PlanetProduction(m);

  PlanetRecord grown = Planet(1);
  EXPECT_EQ(10000, grown.Stock[0]) << "thirty days count as ten";
  EXPECT_EQ(1500, grown.Bank);
  EXPECT_EQ(1, grown.Production[1]) << "a productivity below 1 becomes 1";
  EXPECT_EQ(kToday, grown.UpdateDay);
  // Crowded's three productivities of 400000 (1.2M in all) are halved to 200000 each, and its
  // first stock falls from 3M to 2M.
  PlanetRecord plagued = Planet(3);
  EXPECT_EQ((std::array<double, 3>{200000, 200000, 200000}), plagued.Production);
  EXPECT_EQ(2000000, plagued.Stock[0]);
  EXPECT_TRUE(InNews("*** A plague has struck planet Crowded as a result of overcrowding!"));
  EXPECT_TRUE(InNews("*** Productivity reduced from 1200000 units to 600000 units!"));
  EXPECT_EQ(0, Planet(2).UpdateDay) << "a free planet record is left alone";
}

TEST_F(MaintStepsTest, TheWandererIsRecreatedWhenMissingAndWarpsToAFreeSector) {
  SectorRecord taken = universe.Sector(5);
  taken.Planet = 3;
  universe.PutSector(5, taken);
  random = ScriptedRandom({0.14, 0.5});  // sector 5 (taken), then 16
  Maint& m = Start();
  MoveWanderer(m);
  // Planet record 1 is rebuilt as The Wanderer and placed in sector 16, while sector 5 keeps its
  // own planet 3.
  EXPECT_EQ(1, Sector(16).Planet);
  EXPECT_EQ(3, Sector(5).Planet);
  PlanetRecord w = Planet(1);
  EXPECT_EQ("The Wanderer", w.Name);
  EXPECT_EQ(10, w.UpdateDay);
  EXPECT_EQ((std::array<double, 3>{5000, 5000, 5000}), w.Production);
  EXPECT_EQ(250000, w.Bank);
  EXPECT_TRUE(InNews("The Wanderer is missing or has been destroyed!"));
  EXPECT_TRUE(InNews("The Wanderer regenerated with P.H.O.E.N.I.X. device!"));
  std::string said = out.str();
  size_t first = said.find("Wanderer has sucessfully warped!");
  ASSERT_NE(std::string::npos, first);
  // The warp line is printed once per attempt, so the rejected try on sector 5 and the accepted
  // one give two lines.
  EXPECT_NE(std::string::npos, said.find("Wanderer has sucessfully warped!", first + 1)) << "one line per try";
}

TEST_F(MaintStepsTest, ADrawAgainLoopEndsWithAPinnedClock) {
  // Every re-seed from a clock that stands still gives the same draw.
  // The Wanderer's own sector 23 is the only one without a planet.
  for (int s = 1; s <= kSize.sectors; ++s) {
    SectorRecord rec = universe.Sector(s);
    rec.Planet = s == 23 ? 1 : 2;
    universe.PutSector(s, rec);
  }
  SeededRandom seeded(7);
  Maint& m = Start();
  // Built on the same data and config, but drawing from the seeded generator. The test ends only
  // if the warp loop leaves on sector 23.
  Maint pinned(m.data, m.config, clock, seeded, out);
  MoveWanderer(pinned);
  EXPECT_EQ(1, Sector(23).Planet);
}

TEST_F(MaintStepsTest, TheXannorPlanetIsMadeWhenTheHeadquartersNamesAFreeRecord) {
  // The headquarters (sector 30) was moved before the first run: it names planet 4, never made.
  SectorRecord hq = universe.Sector(30);
  hq.Planet = 4;
  universe.PutSector(30, hq);
  random.Push(0.5);
  Maint& m = Start();
  XannorPlanet(m);
  PlanetRecord x = Planet(4);
  EXPECT_EQ("Xannoron", x.Name);
  EXPECT_EQ((std::array<double, 3>{2500, 2500, 2500}), x.Production);
  EXPECT_EQ(12, x.GroundForces);
  EXPECT_EQ(100000, x.Bank);
  EXPECT_TRUE(InNews("The Xannor have made a Planet!"));
}

// Sector 30 already holds planet 2, so record 4 gets no name. With the draw 0.99, its ground
// forces (24) and bank (500000) are still raised.
TEST_F(MaintStepsTest, AHeadquartersHoldingAnotherPlanetGetsNoXannorPlanetButItsForcesGrow) {
  SectorRecord hq = universe.Sector(30);
  hq.Planet = 2;
  universe.PutSector(30, hq);
  PlanetRecord other;
  other.Name = "Other";
  other.NameLength = 5;
  PutPlanet(2, other);
  random.Push(0.99);
  Maint& m = Start();
  XannorPlanet(m);
  EXPECT_EQ(2, Sector(30).Planet);
  EXPECT_EQ(0, Planet(4).NameLength);
  EXPECT_EQ(24, Planet(4).GroundForces);
  EXPECT_EQ(500000, Planet(4).Bank);
  EXPECT_FALSE(Said("The Xannor have made a Planet!"));
}

TEST_F(MaintStepsTest, TaxesCollectedEqualWhatTheTreasuriesLost) {
  const double treasuries[] = {0, 1009, 123456789, 7};
  double before = 0;
  for (int n = 1; n <= 4; ++n) {
    PortRecord port = universe.Port(n);
    port.Treasury = treasuries[n - 1];
    universe.PutPort(n, port);
    // Read back from the stored record, so any rounding done by the encoding is included in the
    // total.
    before += universe.Port(n).Treasury;
  }
  Maint& m = Start();
  CollectTaxes(m);
  double after = 0;
  for (int n = 1; n <= 4; ++n) after += Port(n).Treasury;
  // The check compares totals, so it holds whatever rule each treasury is taxed by. Here 1009 pays
  // 100 and 7 pays nothing.
  EXPECT_EQ(before - after, m.TaxTotal);
  EXPECT_EQ(909, Port(2).Treasury);
  EXPECT_EQ(7, Port(4).Treasury);
  EXPECT_TRUE(InNews("  -  The goverment has collected" + NumberText(m.TaxTotal) + " credits tax from the ports."));
}

TEST_F(MaintStepsTest, TheLotteryPlanetNameIsCutToTheFieldAndTheXannorRecordIsNeverWon) {
  // 35 + 9 = 44 characters with "'s Planet", cut to the 41 the name field holds.
  const std::string alias = "Captain Maximilian Of The Far Stars";  // 35 + 9 characters
  universe.AddPlayer(3, alias);
  // Try, winner 1 + 2, planet 2, sector 16, productivities, forces, bank.
  random = ScriptedRandom({0.6, 0.2, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.25});
  Maint& m = Start();
  SuperPlanetLottery(m);
  PlanetRecord won = Planet(2);
  EXPECT_EQ((alias + "'s Planet").substr(0, 41), won.Name);
  EXPECT_EQ(41, won.NameLength);
  EXPECT_EQ(3, won.Owner);
  EXPECT_EQ(750, won.Production[0]);
  EXPECT_EQ(51, won.GroundForces);
  EXPECT_EQ(250000, won.Bank);
  EXPECT_EQ(2, Sector(16).Planet);
  ASSERT_EQ(1u, m.side.NewRadio().size());
  EXPECT_EQ(PadField(74, "\aYou won a PLANET in the SUPER-LOTTERY! Look in sector 16!\a"),
            DecodeRadio(m.side.NewRadio()[0]).Text);

  random = ScriptedRandom({0.6, 0.2, 0.9});  // planet 4: the Xannor's record
  Maint& again = Start();
  SuperPlanetLottery(again);
  // A draw that lands on the Xannor's record leaves it unnamed, and the day's result line says
  // that no one won.
  EXPECT_EQ(0, Planet(4).NameLength);
  EXPECT_TRUE(Said("No one won a planet today."));
}

TEST_F(MaintStepsTest, TheNewspaperKeepsItsLastFortyOneLinesOnceItHasMore) {
  const std::string long_line(90, 'x');
  // With 40 lines nothing changes, not even the 90-character last line. With 41 or 45 lines only
  // the last 41 are kept, starting at line n - 40, and the long last line is cut to 79 characters.
  for (int n : {40, 41, 45}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(i == n ? long_line : "line " + std::to_string(i));
    WriteLines(kNewsFileName, lines);
    Maint& m = Start();
    CompressMessageBase(m);
    const auto& news = m.side.News();
    if (n == 40) {
      EXPECT_EQ(lines, news) << "40 lines are left as they are";
    } else {
      ASSERT_EQ(41u, news.size()) << n;
      EXPECT_EQ("line " + std::to_string(n - 40), news.front());
      EXPECT_EQ(std::string(79, 'x'), news.back());
    }
  }
}

}  // namespace
}  // namespace kt::testing
