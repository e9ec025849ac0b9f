#include "game/teams/scoreboard.h"

#include <gtest/gtest.h>

#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::FixtureUniverse;
using testing::ScopedTempDir;

class ScoreboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    u_.AddPlayer(2, "Alpha");
    PlayerRecord dead = u_.AddPlayer(4, "Dead Guy");
    dead.KilledBy = -1;
    u_.PutPlayer(4, dead);
    PlayerRecord bravo = u_.AddPlayer(5, "Bravo");
    bravo.Credits += 100000;
    bravo.Team = 1;
    u_.PutPlayer(5, bravo);
    PlayerRecord charlie = u_.AddPlayer(6, "Charlie");
    charlie.Team = 1;
    u_.PutPlayer(6, charlie);
    TeamRecord team;
    team.Name = "Night Owls";
    team.NameLength = 10;
    team.Members = {5, 6, 0, 0};
    u_.PutTeam(1, team);
    Fighters(5, 10, 4);      // the dead player's fighters still count for him
    Fighters(9, 1000, -1);   // the Xannor
    Fighters(10, 50, -2);    // the Mercenaries
  }
  void Fighters(int sector, double count, int owner) {
    SectorRecord s = u_.Sector(sector);
    s.Fighters = count;
    s.FighterOwner = owner;
    u_.PutSector(sector, s);
  }
  std::vector<std::string> Bulletin(const std::string& name = "KTSCORE.ASC") {
    return ReadTextLines(name).value_or(std::vector<std::string>{});
  }

  ScopedTempDir dir_;
  FixtureUniverse u_;
  FixedClock clock_{Date{2026, 12, 12}, 13 * 3600 + 5 * 60 + 9};
};

// A fresh ship: shields 1000, fighters 25, holds 10, robots 25, missile 1, credits 1005.
constexpr double kFreshShip = 1000 * 200 + 25 * 100 + 10 * 500 + 25 * 1000 + 100000 + 1005;

TEST_F(ScoreboardTest, RanksPlayersTeamsAndFactions) {
  int marks = 0;
  WriteScoreboard(u_.file(), u_.config(), "KTSCORE.ASC", clock_, [&] { ++marks; });
  EXPECT_EQ(4, marks);
  std::vector<std::string> lines = Bulletin();
  ASSERT_EQ(24u, lines.size());
  EXPECT_EQ("K o r v e x   T r a d e r   S c o r e b o a r d", lines[1]);
  EXPECT_EQ("Last updated at: 12-12-2026 13:05:09", lines[3]);
  // Names are the first 28 characters of the blank-padded name field.
  EXPECT_EQ("  1  100.00%          433,505     1       0    " + PadField(28, "Bravo"), lines[7]);
  EXPECT_EQ("  2   76.93%          333,505   None      0    " + PadField(28, "Alpha"), lines[8]);
  EXPECT_EQ("  3   76.93%          333,505     1       0    " + PadField(28, "Charlie"), lines[9]);
  EXPECT_EQ("  4    0.23%            1,000   None      0    " + PadField(28, "Dead Guy"), lines[10]);
  EXPECT_EQ("", lines[11]);  // the free record ends the list
  EXPECT_EQ("T e a m   R a n k i n g s", lines[12]);
  EXPECT_EQ("  1  100.00%          767,010     1    " + PadField(36, "Night Owls"), lines[16]);
  EXPECT_EQ("", lines[17]);
  EXPECT_EQ("          100,000    23.07%              5,000    1.15%", lines[22]);
  EXPECT_EQ("", lines[23]);

  EXPECT_EQ(kFreshShip + 100000, u_.Player(5).Score);
  EXPECT_EQ(1000, u_.Player(4).Score);
  EXPECT_EQ(0, u_.Player(3).Score);
  std::string raw = dir_.Slurp("KTSCORE.ASC");
  EXPECT_EQ("\r\n", raw.substr(0, 2));
}

TEST_F(ScoreboardTest, APlayerTooLargeToScoreIsLeftOutAndTheBulletinIsStillWritten) {
  PlayerRecord bravo = u_.Player(5);
  bravo.Fighters = 1e37;  // damage: his score cannot be stored
  u_.PutPlayer(5, bravo);
  const Record damaged_before = u_.file().ReadRecord(5);
  std::vector<int> reported;
  WriteScoreboard(u_.file(), u_.config(), "KTSCORE.ASC", clock_, {}, [&](int r) { reported.push_back(r); });
  EXPECT_EQ(std::vector<int>{5}, reported);
  EXPECT_EQ(damaged_before, u_.file().ReadRecord(5));  // nothing written to a damaged record
  std::vector<std::string> lines = Bulletin();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(std::string::npos, lines[7].find("Bravo"));
  EXPECT_NE(std::string::npos, lines[7].find("Alpha"));
  EXPECT_EQ(kFreshShip, u_.Player(2).Score);
}

TEST_F(ScoreboardTest, NulWritesKttempAndAllZeroScoresCompareFactions) {
  for (int r : {2, 4, 5, 6}) {
    PlayerRecord p = u_.Player(r);
    p.KilledBy = -2;
    u_.PutPlayer(r, p);
  }
  Fighters(5, 0, 0);
  WriteScoreboard(u_.file(), u_.config(), "NUL", clock_);
  EXPECT_FALSE(dir_.Exists("NUL"));
  std::vector<std::string> lines = Bulletin("kttemp");
  ASSERT_GE(lines.size(), 19u);
  // Every player scores 0: the first sorted entry is Alpha, the free record 3 ends the list.
  EXPECT_EQ("  1    0.00%                0   None      0    " + PadField(28, "Alpha"), lines[7]);
  EXPECT_EQ("", lines[8]);
  EXPECT_EQ("", lines[13]);  // no team has a score
  EXPECT_EQ("          100,000   100.00%              5,000    5.00%", lines[18]);
}

}  // namespace
}  // namespace kt
