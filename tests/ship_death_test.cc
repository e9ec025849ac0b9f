/*
 * These tests check RecordShipDeath on a fixture universe with a victim who has a team, fighters
 * in two sectors and three ports. When the killer is a player, the ports and their treasuries pass
 * to that player. When the killer is the victim or a negative value, the ports go to owner 0 with
 * their treasuries emptied. Passing false as a fifth argument keeps the victim's credits and
 * cloak. Each test ends with the universe consistency check, and one test plants faults to see
 * that the check reports them.
 */
#include "game/combat/ship_death.h"

#include <gtest/gtest.h>

#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::FixtureUniverse;

// Record numbers of the three players the fixture creates.
constexpr int kVictim = 2;
constexpr int kKiller = 3;
constexpr int kMate = 4;

// A victim on team 5 with a mate, fighters in two sectors and three ports
// with treasuries; a killer who already owns one port.
class ShipDeathTest : public ::testing::Test {
 protected:
  // The victim's PortsOwned (3) matches ports 1-3, and the killer's (1) matches port 4. Fighters
  // are 1000 in sector 10 and 1200 in sector 12, and the treasuries are 100, 200, 300 and 400.
  void SetUp() override {
    PlayerRecord v = u_.AddPlayer(kVictim, "Dark Star", 9);
    v.Team = 5;
    v.PortsOwned = 3;
    v.Credits = 7000;
    u_.PutPlayer(kVictim, v);
    PlayerRecord k = u_.AddPlayer(kKiller, "Star Lord", 9);
    k.PortsOwned = 1;
    u_.PutPlayer(kKiller, k);
    PlayerRecord m = u_.AddPlayer(kMate, "Mate Tom", 4);
    m.Team = 5;
    u_.PutPlayer(kMate, m);
    TeamRecord t = u_.Team(5);
    t.Name = "Wolves";
    t.NameLength = 6;
    t.Captain = kVictim;
    // The victim is in the third of the four team slots, so removing him must clear that slot and
    // leave the mate in the first.
    t.Members = {kMate, 0, kVictim, 0};
    u_.PutTeam(5, t);
    for (int s : {10, 12}) {
      SectorRecord sec = u_.Sector(s);
      sec.Fighters = 100 * s;
      sec.FighterOwner = kVictim;
      u_.PutSector(s, sec);
    }
    SectorRecord mine = u_.Sector(13);
    mine.Fighters = 5;
    mine.FighterOwner = kKiller;
    u_.PutSector(13, mine);
    for (int p = 1; p <= 4; ++p) {
      u_.AddPort(p, 10 + p, "Port", 1);
      PortRecord rec = u_.Port(p);
      rec.Owner = p == 4 ? kKiller : kVictim;
      rec.Treasury = 100 * p;
      u_.PutPort(p, rec);
    }
  }
  testing::ScopedTempDir dir_;
  FixtureUniverse u_;
};

// The killer's count becomes 1 + 3 = 4 and each treasury is kept. The victim's fighters keep their
// number but their owner becomes -2, the killer's own fighters in sector 13 are left alone, and
// the victim's team slot and team field are cleared.
TEST_F(ShipDeathTest, APlayerKillerTakesThePortsWithTheirTreasuries) {
  ShipDeath d = RecordShipDeath(u_.file(), u_.config(), kVictim, kKiller);
  EXPECT_EQ("Dark Star", d.VictimName);
  EXPECT_EQ(7000, d.CreditsBefore);
  EXPECT_EQ(3, d.Ports);
  EXPECT_TRUE(d.PortsToKiller);
  PlayerRecord v = u_.Player(kVictim);
  EXPECT_EQ(kKiller, v.KilledBy);
  EXPECT_EQ(0, v.Sector);
  EXPECT_EQ(0, v.Credits);
  EXPECT_EQ(0, v.Cloak);
  EXPECT_EQ(0, v.Team);
  EXPECT_EQ(0, v.PortsOwned);
  EXPECT_EQ(4, u_.Player(kKiller).PortsOwned);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(kKiller, u_.Port(p).Owner);
    EXPECT_EQ(100 * p, u_.Port(p).Treasury);
  }
  EXPECT_EQ(-2, u_.Sector(10).FighterOwner);
  EXPECT_EQ(1000, u_.Sector(10).Fighters);
  EXPECT_EQ(-2, u_.Sector(12).FighterOwner);
  EXPECT_EQ(kKiller, u_.Sector(13).FighterOwner);
  TeamRecord t = u_.Team(5);
  EXPECT_EQ((std::array<double, 4>{kMate, 0, 0, 0}), t.Members);
  testing::ExpectUniverseConsistent(u_.file(), u_.config());
}

TEST_F(ShipDeathTest, WithoutAPlayerKillerThePortsGoToNobodyEmpty) {
  // SetUp rewrites every record it set, so each killer value starts from the same universe.
  for (int killer : {kVictim, -1, -2}) {
    SetUp();
    ShipDeath d = RecordShipDeath(u_.file(), u_.config(), kVictim, killer);
    EXPECT_FALSE(d.PortsToKiller);
    EXPECT_EQ(3, d.Ports);
    EXPECT_EQ(killer, u_.Player(kVictim).KilledBy);
    EXPECT_EQ(1, u_.Player(kKiller).PortsOwned);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(0, u_.Port(p).Owner) << "killer " << killer;
      EXPECT_EQ(0, u_.Port(p).Treasury) << "killer " << killer;
    }
    // Port 4 was never the victim's, so its treasury and the killer's count stay as they were.
    EXPECT_EQ(400, u_.Port(4).Treasury);
    testing::ExpectUniverseConsistent(u_.file(), u_.config());
  }
}

// With false as the last argument, credits stay 7000 and cloak becomes -3 instead of 0.
TEST_F(ShipDeathTest, TheMaintenanceRunKeepsCreditsAndCloak) {
  RecordShipDeath(u_.file(), u_.config(), kVictim, -1, false);
  EXPECT_EQ(7000, u_.Player(kVictim).Credits);
  EXPECT_EQ(-3, u_.Player(kVictim).Cloak);
  testing::ExpectUniverseConsistent(u_.file(), u_.config());
}

// The table passed in gives the victim an entry of 9, which the check reports against a dead
// player. Setting the killer's team field to 7 with no slot is a separate fault.
TEST_F(ShipDeathTest, TheConsistencyCheckFindsEachKindOfFault) {
  PlayerRecord v = u_.Player(kVictim);
  v.KilledBy = -1;  // dead, yet in sector 9, counted in the team, owning fighters
  u_.PutPlayer(kVictim, v);
  PlayerRecord k = u_.Player(kKiller);
  k.Team = 7;
  u_.PutPlayer(kKiller, k);
  std::vector<int> table(7, 0);
  table[kVictim] = 9;
  auto faults = testing::UniverseInconsistencies(u_.file(), u_.config(), &table);
  // Captures faults by reference, so after faults is reassigned below it searches the new list.
  auto found = [&](const std::string& what) {
    for (const auto& f : faults)
      if (f.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(found("is dead in sector 9"));
  EXPECT_TRUE(found("sector entry is 9"));
  EXPECT_TRUE(found("names a dead or free player"));
  EXPECT_TRUE(found("fighters of dead player"));
  EXPECT_TRUE(found("player 3 has team 7"));
  PlayerRecord m = u_.Player(kMate);
  m.PortsOwned = 2;
  u_.PutPlayer(kMate, m);
  faults = testing::UniverseInconsistencies(u_.file(), u_.config());
  EXPECT_TRUE(found("player 4 counts 2 ports but owns 0"));
}

}  // namespace
}  // namespace kt
