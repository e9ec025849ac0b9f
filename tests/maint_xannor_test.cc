// The Xannor's operations on small universes with scripted draws.
#include "maint/xannor_turn.h"

#include <gtest/gtest.h>

#include "gamedata/radio_file.h"
#include "gamedata/text.h"
#include "maint/factions.h"
#include "maint/maint_steps.h"
#include "tests/maint_fixture.h"
#include "tests/universe_consistency.h"

namespace kt::testing {
namespace {

class XannorTest : public MaintFixture {
 protected:
  // Begin is called after a test has placed its sectors, players and scripted draws. It starts the
  // run, shows the Xannor every player's real sector and builds the Xannor over that run. The
  // reference it returns stays valid until the next Begin replaces x.
  Xannor& Begin() {
    Maint& m = Start();
    // Only records 2 up to the last player get their real sector. Entries 0 and 1 keep whatever
    // Start left in them.
    for (int p = 2; p <= m.LastPlayer(); ++p) m.VisibleSector[static_cast<size_t>(p)] = Player(p).Sector;
    x = std::make_unique<Xannor>(m);
    // Fixing HQ at 30 is what lets a test put a group on the headquarters, as the planet test does
    // with group 5.
    x->HQ = 30;
    return *x;
  }
  // All three values are overwritten, so passing a sector's current fighters and owner changes
  // only its mines. As an owner, -1 marks Xannor fighters and -2 the Mercenaries, alongside player
  // numbers.
  void Defend(int s, double fighters, double owner, double mines = 0) {
    SectorRecord rec = universe.Sector(s);
    rec.Fighters = fighters;
    rec.FighterOwner = owner;
    rec.Mines = mines;
    universe.PutSector(s, rec);
  }
  // Trailing spaces are dropped from each decoded text, so a padded radio text compares equal to
  // the plain strings the tests expect.
  std::vector<std::string> RadioTexts() {
    std::vector<std::string> texts;
    for (const RadioBytes& b : maint->side.NewRadio()) {
      std::string t = DecodeRadio(b).Text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      texts.push_back(t);
    }
    return texts;
  }
  // The universe of the run, written out, passes the consistency check of ship deaths.
  void ExpectConsistent() {
    // The image is committed first because the DataFile opened next reads what is on disk, not the
    // run's image in memory.
    image->Commit(kDataFileName);
    DataFile written;
    written.Open();
    ExpectUniverseConsistent(written, universe.config());
  }
  // Set by Begin and built over the Maint that Start returned; later Begin calls replace it.
  std::unique_ptr<Xannor> x;
};

TEST_F(XannorTest, MinesCostAGroupFightersOneMineAtATime) {
  Defend(5, 0, 0, 2);
  Defend(6, 0, 0, 1);
  random = ScriptedRandom({0.5, 0.5, 0.9999});  // 501, 501; then 1000 against 300 left
  Xannor& x = Begin();
  x.Group(2) = {4, 1500};
  // Two mines at draw 0.5 cost 501 fighters each, so 1500 - 501 - 501 = 498 fighters survive and
  // the sector is cleared of mines.
  MoveGroup(x, 2, 4, 5);
  EXPECT_EQ(5, x.Group(2).Sector);
  EXPECT_EQ(498, x.Group(2).Fighters);
  EXPECT_EQ(0, Sector(5).Mines);
  EXPECT_TRUE(InNews("*** 1500 Xannor hit sector mines in sector 5!"));
  EXPECT_TRUE(InNews("*** Lost a total of 1002 fighters!"));

  x.Group(3) = {4, 300};
  // A single mine at draw 0.9999 costs 1000 against only 300 fighters, so the group is removed:
  // its sector and fighters drop to 0.
  MoveGroup(x, 3, 4, 6);
  EXPECT_EQ(0, x.Group(3).Sector);
  EXPECT_EQ(0, x.Group(3).Fighters);
  EXPECT_EQ(0, Sector(6).Mines);
  EXPECT_TRUE(InNews("*** The Xannor were killed!"));
}

TEST_F(XannorTest, AGroupBeatsDefendersOrDiesAndMarksTheHotSector) {
  universe.AddPlayer(3, "Defender Dan", 1);
  Defend(5, 100, 3);
  Defend(6, 1000, -2);
  // At draw 0.4 the 1000 Xannor lose nothing while the 100 fighters of player 3 fall, and the
  // sector's owner is cleared to 0.
  random = ScriptedRandom({0.4});
  Xannor& x = Begin();
  x.Group(2) = {4, 1000};
  MoveGroup(x, 2, 4, 5);
  EXPECT_EQ(1000, x.Group(2).Fighters);
  EXPECT_EQ(0, Sector(5).Fighters);
  EXPECT_EQ(0, Sector(5).FighterOwner);
  EXPECT_TRUE(InNews(" Group 2 -=> (Defender Dan): lost 0, dstrd 100 (Plyr ftrs dstrd)"));

  random = ScriptedRandom({0.9});
  x.Group(3) = {4, 100};
  // At draw 0.9 a group of 100 dies against 1000 Mercenary fighters, which stay in place. The
  // sector where it died becomes HotSector.
  MoveGroup(x, 3, 4, 6);
  EXPECT_EQ(0, x.Group(3).Sector);
  EXPECT_EQ(1000, Sector(6).Fighters);
  EXPECT_EQ(-2, Sector(6).FighterOwner);
  EXPECT_EQ(6, x.HotSector);
  EXPECT_TRUE(InNews(" Group 3 -=> (Mercenaries): lost 100, dstrd 0 (Xannor ftrs dstrd)"));
}

TEST_F(XannorTest, PlanetAttacksEndInADestroyedPlanetOrDestroyedFighters) {
  // Each planet is owned by player 3, holds 5000 ore and is named in sector s.
  auto planet = [&](int n, int s, std::array<double, 3> production, double forces) {
    PlanetRecord p;
    p.Name = "Rock" + std::to_string(n);
    p.NameLength = 5;
    p.Production = production;
    p.Stock = {5000, 0, 0};
    p.GroundForces = forces;
    p.Owner = 3;
    PutPlanet(n, p);
    SectorRecord rec = universe.Sector(s);
    rec.Planet = n;
    universe.PutSector(s, rec);
  };
  planet(1, 5, {300, 0, 0}, 0);
  planet(2, 6, {1000, 1000, 1000}, 0);
  planet(3, 7, {1, 0, 0}, 1);

  random = ScriptedRandom({0.1});  // every round hits the planet
  Xannor& x = Begin();
  x.Group(2) = {5, 1000};
  // Destroying planet 1 clears its name length, stock and owner as well as the sector's planet
  // number, and the group loses no fighters.
  AttackPlanet(x, 2);
  EXPECT_EQ(0, Sector(5).Planet);
  EXPECT_EQ(0, Planet(1).NameLength);
  EXPECT_EQ(0, Planet(1).Stock[0]);
  EXPECT_EQ(0, Planet(1).Owner);
  EXPECT_EQ(1000, x.Group(2).Fighters);
  EXPECT_TRUE(InNews("Xannor group 2 attacked the planet \"Rock1\""));
  EXPECT_TRUE(InNews("Planet \"Rock1\" destroyed!"));

  random = ScriptedRandom({0.9});  // every round costs the group
  x.Group(3) = {6, 10};
  // The planet survives this failed attack, with its production still 1000, and the group's sector
  // becomes the hot sector.
  AttackPlanet(x, 3);
  EXPECT_EQ(0, x.Group(3).Sector);
  EXPECT_EQ(6, x.HotSector);
  EXPECT_EQ(1000, Planet(2).Production[0]);
  EXPECT_TRUE(InNews("Xannor fighters destroyed!"));

  // Ground forces beaten below zero (1 - 0.9 x 3 = -1.7) cost no more and give nothing back.
  random = ScriptedRandom({0.9, 0.9, 0.1});
  x.Group(4) = {7, 5000};
  AttackPlanet(x, 4);
  // Of 5000 fighters exactly one is lost, and the planet ends with 0 ground forces and no owner.
  EXPECT_EQ(4999, x.Group(4).Fighters);
  EXPECT_EQ(0, Planet(3).GroundForces);
  EXPECT_EQ(0, Planet(3).Owner);

  // The headquarters' own planet is never attacked.
  x.Group(5) = {30, 1000};
  AttackPlanet(x, 5);
  EXPECT_EQ(1000, x.Group(5).Fighters);
}

// Player 3 is on team 2 with player 4, owns port 2 and has 700 fighters in sector 9. Every holding
// is checked after the ship dies.
TEST_F(XannorTest, AShieldBattleLostDestroysTheShipAndItsHoldings) {
  PlayerRecord victim = universe.AddPlayer(3, "Victim Vic", 12);
  victim.Fighters = 100;
  victim.Shields = 50;
  victim.Team = 2;
  victim.PortsOwned = 1;
  universe.PutPlayer(3, victim);
  PlayerRecord mate = universe.AddPlayer(4, "Mate Max", 1);
  mate.Team = 2;
  universe.PutPlayer(4, mate);
  TeamRecord team = universe.Team(2);
  team.Name = "Pair";
  team.NameLength = 4;
  team.Members = {4, 3, 0, 0};
  universe.PutTeam(2, team);
  PortRecord port = universe.Port(2);
  port.Owner = 3;
  port.Treasury = 5000;
  universe.PutPort(2, port);
  Defend(9, 700, 3);
  random = ScriptedRandom(std::deque<double>(100, 0.4));  // the fighters fall one by one
  random.Push(0.6);                                       // then the shields
  Xannor& x = Begin();
  x.Group(2) = {12, 1000};
  // The arguments are player 3 and group 2, as in the other player attacks.
  AttackPlayer(x, 3, 2);

  PlayerRecord dead = Player(3);
  // After the kill the record shows KilledBy -1 with its sector, fighters, ports and team set to
  // 0. The port loses its owner and treasury, and the sector 9 fighters pass to owner -2.
  EXPECT_EQ(-1, dead.KilledBy);
  EXPECT_EQ(0, dead.Sector);
  EXPECT_EQ(0, dead.Fighters);
  EXPECT_EQ(0, dead.PortsOwned);
  EXPECT_EQ(0, dead.Team);
  EXPECT_EQ(0, Port(2).Owner);
  EXPECT_EQ(0, Port(2).Treasury);
  EXPECT_EQ(700, Sector(9).Fighters);
  EXPECT_EQ(-2, Sector(9).FighterOwner) << "the fighters of the dead serve the Mercenaries";
  // Only the dead player is taken out of the team's member slots: {4, 3, 0, 0} becomes {4, 0, 0,
  // 0}.
  EXPECT_EQ((std::array<double, 4>{4, 0, 0, 0}), Team(2).Members);
  EXPECT_EQ(0, maint->VisibleSector[3]);
  EXPECT_EQ(1000, x.Group(2).Fighters);
  EXPECT_TRUE(InNews(" -=> Victim Vic: lost 0, dstrd 100 (Player Killed)"));
  // Three radio texts are sent, in this order: the fighters, then the shields, then the kill.
  EXPECT_EQ((std::vector<std::string>{"Ha! We kilt 100 of yoor fyterz hoo-man slyme!",
                                      "Peh! Whee maik yoor wheak sheeldz 0 unitz!",
                                      "HA! We kilt yoo yoo hoo-man slyme bull!"}),
            RadioTexts());
  ExpectConsistent();
}

// With no fighters and no shields the ship survives in sector 12 and gets no radio message. Only
// its visible sector is set to 0.
TEST_F(XannorTest, AShipWithoutFightersOrShieldsIsNotDestroyedButHidesForTheRun) {
  PlayerRecord bare = universe.AddPlayer(3, "Bare Bones", 12);
  bare.Fighters = 0;
  bare.Shields = 0;
  universe.PutPlayer(3, bare);
  Xannor& x = Begin();
  x.Group(2) = {12, 1000};
  AttackPlayer(x, 3, 2);
  EXPECT_EQ(0, Player(3).KilledBy);
  EXPECT_EQ(12, Player(3).Sector);
  EXPECT_EQ(0, maint->VisibleSector[3]);
  EXPECT_TRUE(InNews(" -=> Bare Bones: lost 0, dstrd 0"));
  EXPECT_TRUE(RadioTexts().empty());
}

TEST_F(XannorTest, GroupTwentyStandingOnItsPreyStillAttacksAndLaysAMine) {
  // The link from 11 to 12 gives group 20 a warp next to the prey's sector.
  universe.Link(11, {12});
  PlayerRecord prey = universe.AddPlayer(3, "Prey Pat", 12);
  prey.Fighters = 0;
  prey.Shields = 1;
  universe.PutPlayer(3, prey);
  random = ScriptedRandom({0.5, 0.9, 0.9});  // target draw, no hot sector, then the shield falls
  Xannor& x = Begin();
  x.Prey = 3;
  x.PreySector = 12;
  x.Group(20) = {12, 1000};
  // The group already stands on PreySector 12 and stays there. It kills the prey and leaves one
  // mine in sector 12.
  WalkGroup(x, 20);
  EXPECT_EQ(-1, Player(3).KilledBy);
  EXPECT_EQ(1, Sector(12).Mines);
  EXPECT_EQ(12, x.Group(20).Sector);
  ExpectConsistent();
}

TEST_F(XannorTest, AHeadquartersInTheUnionSectorsDoesNotTrapAGroup) {
  // The sectors form a single chain, 1 to 2 to 3 and onward, so the only way out of headquarters 3
  // leads up the numbers.
  for (int s = 1; s < kSize.sectors; ++s) universe.Link(s, {s + 1});
  universe.AddPlayer(3, "Top Tom", 1);
  SeededRandom seeded(3);
  Begin();
  // This Maint is built on the fixture run's data and config but draws from a generator seeded
  // with 3, which makes the walk repeat exactly.
  Maint pinned(maint->data, maint->config, clock, seeded, out);
  pinned.VisibleSector = maint->VisibleSector;
  Xannor walk(pinned);
  walk.HQ = 3;
  walk.TopScore = 10'000'000;  // the headquarters group is weak: every target is the headquarters
  walk.Group(1) = {3, 10};
  walk.Group(2) = {3, 500};
  // With every target at the headquarters, group 2 of 500 must still walk away from sector 3 and
  // end beyond sector 7.
  WalkGroup(walk, 2);
  EXPECT_GT(walk.Group(2).Sector, 7);
}

TEST_F(XannorTest, GroupsAreLoadedMergedAndStoredAsSectorFighters) {
  SectorRecord slot = universe.Sector(2);
  // Slots 2 and 3 both name sector 9, so loading merges them. Group 2 ends up holding all 800
  // fighters there, and the sector's own count drops to 0.
  slot.XannorGroup = 9;
  universe.PutSector(2, slot);
  slot = universe.Sector(3);
  slot.XannorGroup = 9;
  universe.PutSector(3, slot);
  slot = universe.Sector(4);
  slot.XannorGroup = 99;  // beyond the universe: no group
  universe.PutSector(4, slot);
  Defend(9, 800, -1);
  Xannor& x = Begin();
  LoadGroups(x);
  EXPECT_EQ(800, x.Group(2).Fighters);
  EXPECT_EQ(0, x.Group(4).Sector);
  EXPECT_EQ(0, Sector(9).Fighters);
  // Storing writes the group back as 800 Xannor fighters (owner -1) in sector 9, with slot 2 still
  // naming that sector.
  StoreGroups(x);
  EXPECT_EQ(9, Sector(2).XannorGroup);
  EXPECT_EQ(800, Sector(9).Fighters);
  EXPECT_EQ(-1, Sector(9).FighterOwner);
}

}  // namespace
}  // namespace kt::testing

namespace kt::testing {
namespace {

// Every fighter the Xannor lose is reported: after the turn they hold what
// they held before, plus the regeneration, minus the losses of the lines.
TEST_F(XannorTest, TheXannorsFightersAreConservedByTheLinesOfTheTurn) {
  // The last sector links back to 1, so the sectors form a ring.
  for (int s = 1; s < kSize.sectors; ++s) universe.Link(s, {s + 1});
  universe.Link(1, {kSize.sectors});
  PlayerRecord top = universe.AddPlayer(3, "Top Tess", 25);
  top.Score = 2000000;  // regenerates 4000 and is hunted by group 20
  top.Cloak = 0;
  universe.PutPlayer(3, top);
  // On multiples of 3 the sectors get player fighters, on multiples of 4 two mines, and on
  // multiples of 5 400 Xannor fighters, which replace any set earlier. Sector 15, for example,
  // ends with 400 fighters of owner -1.
  for (int s = 8; s <= 29; ++s) {
    if (s % 3 == 0) Defend(s, 150 + s * 7, 3);
    if (s % 4 == 0) Defend(s, universe.Sector(s).Fighters, universe.Sector(s).FighterOwner, 2);
    if (s % 5 == 0) Defend(s, 400, -1);
  }
  for (int g = 1; g <= 20; ++g) {
    SectorRecord rec = universe.Sector(g);
    // Group 1 starts on headquarters 30. The others start in sectors 8 to 29; group 2, for
    // example, starts in 8 + 14 % 22 = 22.
    rec.XannorGroup = g == 1 ? 30 : 8 + (g * 7) % 22;
    universe.PutSector(g, rec);
  }
  Defend(30, 3000, -1);
  // Sums the fighters of owner -1 over every sector, read through whichever accessor is passed in.
  // The count before uses the universe, the count after uses the run's sectors.
  auto xannor_fighters = [&](auto sector) {
    double total = 0;
    for (int s = 1; s <= kSize.sectors; ++s) {
      SectorRecord rec = sector(s);
      if (rec.FighterOwner == -1) total += rec.Fighters;
    }
    return total;
  };
  const double before = xannor_fighters([&](int s) { return universe.Sector(s); });
  for (uint64_t seed : {1u, 2u, 3u}) {
    SeededRandom seeded(seed);
    SystemClock moving;  // a running clock gives the re-seeded draws variety
    Maint& base = Start();
    Maint m(base.data, base.config, moving, seeded, out);
    // Every visible sector is cleared except player 3's, which shows sector 25.
    m.VisibleSector.assign(static_cast<size_t>(m.LastPlayer()) + 1, 0);
    m.VisibleSector[3] = 25;
    XannorTurn(m);
    double regeneration = 0, losses = 0, mine_victims = 0;
    // Losses are added from the group battle lines, the player battle lines and the mine totals. A
    // group killed by mines has no total line, so its size from the hit line counts instead, as in
    // the mine test.
    for (const std::string& line : m.side.News()) {
      double a = 0, b = 0;
      char name[80];
      if (std::sscanf(line.c_str(), "Calculated Dynamic Xannor Regeneration is %lf", &a) == 1) regeneration = a;
      else if (std::sscanf(line.c_str(), " Group %lf -=> (%79[^)]): lost %lf", &b, name, &a) == 3) losses += a;
      else if (std::sscanf(line.c_str(), " -=> %79[^:]: lost %lf", name, &a) == 2) losses += a;
      else if (std::sscanf(line.c_str(), "*** %lf Xannor hit sector mines", &a) == 1) mine_victims = a;
      else if (std::sscanf(line.c_str(), "*** Lost a total of %lf", &a) == 1) losses += a;
      else if (line == "*** The Xannor were killed!") losses += mine_victims;
    }
    EXPECT_EQ(4000, regeneration);
    const double after = xannor_fighters([&](int s) { return Sector(s); });
    EXPECT_GT(losses, 0) << "the turn saw battles";
    // The run keeps the Xannor fighters balanced: before plus 4000 minus every reported loss must
    // equal what the sectors hold after the turn.
    EXPECT_EQ(before + regeneration - losses, after) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kt::testing

namespace kt::testing {
namespace {

TEST_F(XannorTest, TheXannorReclaimAndMoveTheirBaseAndTakeRevenge) {
  for (int s = 1; s < kSize.sectors; ++s) universe.Link(s, {s + 1});
  PlayerRecord top = universe.AddPlayer(3, "Victor Vale", 12);
  top.Score = 2000000;
  top.Cloak = 0;
  universe.PutPlayer(3, top);
  // Sector 30 holds the headquarters planet 4, guarded by 500 Mercenary fighters.
  Defend(30, 500, -2);  // the Mercenaries hold the headquarters
  SectorRecord hq = universe.Sector(30);
  hq.Planet = 4;
  universe.PutSector(30, hq);
  SectorRecord victor = universe.Sector(21);
  victor.XannorGroup = 3;  // Victor Vale defeated the headquarters
  universe.PutSector(21, victor);
  random = ScriptedRandom({0.1});
  Maint& m = Start();
  BuildVisibleSectors(m);
  // Draw 0.1 wins the reclaim, and the headquarters moves to sector 10. The config record on disk
  // and m.config both change, and planet 4, group 1 and the Xannor fighters all move to sector 10.
  XannorTurn(m);

  EXPECT_TRUE(InNews("Calculated Dynamic Xannor Regeneration is 4000 fighters."));
  EXPECT_TRUE(InNews("*** The Xannor are attempting to reclaim their base from The Mercenaries!"));
  EXPECT_TRUE(InNews("*** Sucessful!"));
  EXPECT_TRUE(InNews("*** The Xannor have MOVED their Headquarters! ***\a"));
  EXPECT_EQ(10, DecodeConfig(image->ReadRecord(1)).XannorHQ);
  EXPECT_EQ(10, m.config.XannorHQ);
  EXPECT_EQ(0, Sector(30).Planet);
  EXPECT_EQ(4, Sector(10).Planet);
  EXPECT_EQ(10, Sector(1).XannorGroup) << "group 1 is stored on the new headquarters";
  EXPECT_EQ(-1, Sector(10).FighterOwner);
  EXPECT_TRUE(InNews(" *** Xannor REVENGE! ***\a"));
  // After the revenge, sector 21's record is cleared to 0.
  EXPECT_EQ(0, Sector(21).XannorGroup);
}

// A headquarters the settings put outside the universe: the planet moves
// from where it stands to the new headquarters, never into a second sector.
TEST_F(XannorTest, AHeadquartersOutOfRangeMovesThePlanetWithoutCopyingIt) {
  ConfigRecord c = universe.config();
  // 1e6 lies far past the last sector, so the turn must choose a headquarters itself. The checks
  // read it back from m.config.
  c.XannorHQ = 1e6;
  universe.SetConfig(c);
  SectorRecord old_hq = universe.Sector(20);
  old_hq.Planet = 4;  // the Xannor planet where the headquarters last was
  universe.PutSector(20, old_hq);
  random = ScriptedRandom({0.1});
  Maint& m = Start();
  BuildVisibleSectors(m);
  XannorTurn(m);
  int holding = 0;
  // Every sector is counted, so a copy of planet 4 left in any other sector would push the count
  // above 1.
  for (int s = 1; s <= kSize.sectors; ++s) holding += Sector(s).Planet == 4 ? 1 : 0;
  EXPECT_EQ(1, holding);
  EXPECT_EQ(4, Sector(static_cast<int>(m.config.XannorHQ)).Planet);
  EXPECT_EQ(0, Sector(20).Planet);
}

TEST_F(XannorTest, ARevengeRecordOutsideThePlayersOrInTheUnionIsClearedWithoutEffect) {
  // The values are 999 (past every player record), -5 (below zero) and 4 (Union Ursula, placed in
  // sector 3). None of them may bring revenge.
  for (double stored : {999.0, -5.0, 4.0}) {
    universe.AddPlayer(4, "Union Ursula", 3);
    SectorRecord victor = universe.Sector(21);
    victor.XannorGroup = stored;
    universe.PutSector(21, victor);
    random = ScriptedRandom({0.1});
    // The output is emptied on each pass, so Said looks only at what this pass printed.
    out.str("");
    Maint& m = Start();
    BuildVisibleSectors(m);
    XannorTurn(m);
    EXPECT_FALSE(Said("REVENGE")) << stored;
    // Only positive records are checked for clearing; -5 is left unchecked.
    if (stored > 0) {
      EXPECT_EQ(0, Sector(21).XannorGroup) << stored;
    }
  }
}

}  // namespace
}  // namespace kt::testing
