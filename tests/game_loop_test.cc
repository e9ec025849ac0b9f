/*
 * Tests the main command prompt, moving along warps, and the sector display. Scripted keys and
 * random draws are set up on a GameHarness before Run. The fixture links sector 1 to 2 and 3 and
 * sector 2 to 5, puts Star Lord, record 2, in sector 1 and plays as him. Commands drives the Next
 * values the way a game loop would, starting with Arrive. Values pushed with random().Push are
 * taken in order by the code under test, so each test pushes exactly the draws its path consumes.
 */
#include <gtest/gtest.h>

#include "game/main_loop.h"
#include "game/play/movement.h"
#include "game/play/sector_display.h"
#include "gamedata/fields.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Occurrences;

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.universe().Link(1, {2, 3});
    h_.universe().Link(2, {5});
    h_.universe().AddPlayer(2, "Star Lord", 1);
    h_.PlayAs(2);
  }
  // Answers the main prompt once per line typed.
  std::string Commands(const std::string& keys, int prompts) {
    h_.Type(keys);
    h_.Run([&] {
      Next next = Next::kArrive;
      for (int asked = 0; asked < prompts;) {
        switch (next) {
          case Next::kArrive:
            next = Arrive(h_.game());
            break;
          case Next::kRedisplaySector:
            // False asks for no sensor scan; the sensor test passes true.
            ShowSector(h_.game(), h_.game().Warps, false);
            next = Next::kMainPrompt;
            break;
          case Next::kMainPrompt:
            next = MainPrompt(h_.game());
            ++asked;
            break;
        }
      }
    });
    return h_.Output();
  }
  GameHarness h_;
};

TEST_F(MainLoopTest, DispatchesOnTheFirstLetterButNAndSOnTheWholeAnswer) {
  // IQ and VX act as their first letters; NO is checked as a whole answer, so it draws the single
  // Invalid command.
  std::string out = Commands("NO\rIQ\rVX\r?\r", 4);
  EXPECT_EQ(1u, Occurrences(out, "Invalid command."));  // NO is not N, and not a command
  EXPECT_NE(out.find("[ Info ]"), std::string::npos);
  EXPECT_NE(out.find("Name     : Star Lord"), std::string::npos);
  EXPECT_NE(out.find("Running on Test BBS"), std::string::npos);
  EXPECT_NE(out.find("<Help>"), std::string::npos);
  EXPECT_NE(out.find("[ENTER] - Re-display sector             $ - Take Credits from your ports"), std::string::npos);
  EXPECT_NE(out.find("Then hit Control-R to [R]eplay the saved command."), std::string::npos);
}

TEST_F(MainLoopTest, MoveAlongAWarpCostsATurnAndArrives) {
  // MOVE is taken by its first letter; 2 is the chosen warp.
  h_.Type("MOVE\r2\r");
  Next next = Next::kMainPrompt;
  h_.random().Push(0.5);  // the 1 % strike draw
  h_.random().Push(0.5);  // no black hole
  // MainPrompt is called once directly, so its returned Next can be checked.
  h_.Run([&] { next = MainPrompt(h_.game()); });
  EXPECT_EQ(Next::kArrive, next);
  std::string out = h_.Output();
  EXPECT_NE(out.find("Warps lead to, 2, 3"), std::string::npos);
  EXPECT_NE(out.find("Move to which sector? "), std::string::npos);
  PlayerRecord p = h_.universe().Player(2);
  EXPECT_EQ(2, p.Sector);
  EXPECT_EQ(1, p.PreviousSector);
  // One turn is spent on the move: 500 becomes 499.
  EXPECT_EQ(499, p.TurnsLeft);
  EXPECT_EQ(2, PlayerSectorOf(h_.game(), 2));
}

TEST_F(MainLoopTest, MoveRefusals) {
  struct Case {
    const char* keys;
    const char* text;  // nullptr: a silent return
  };
  const Case cases[] = {
      {"M\r1\r", "That was quick! Felt like we didn't even move!"},
      {"M\r5\r", "You can't get there from here."},
      {"M\r2.5\r", "You can't get there from here."},  // not the empty slot 0
      {"M\r21\r", nullptr},
      {"M\r\r", nullptr},
      {"M\r1E1\r", nullptr},
  };
  // Each case gets a fresh harness, and every one must leave the ship in sector 1 with all 500
  // turns and return to the main prompt.
  for (const Case& c : cases) {
    GameHarness h;
    h.universe().Link(1, {2, 3});
    h.universe().AddPlayer(2, "Star Lord", 1);
    h.PlayAs(2);
    h.Type(c.keys);
    Next next = Next::kArrive;
    h.Run([&] { next = MainPrompt(h.game()); });
    EXPECT_EQ(Next::kMainPrompt, next) << c.keys;
    std::string out = h.Output();
    if (c.text) {
      EXPECT_NE(out.find(c.text), std::string::npos) << c.keys;
    }
    EXPECT_EQ(1, h.universe().Player(2).Sector) << c.keys;
    EXPECT_EQ(500, h.universe().Player(2).TurnsLeft) << c.keys;
  }
}

TEST_F(MainLoopTest, NoTurnsNoMove) {
  PlayerRecord p = h_.universe().Player(2);
  p.TurnsLeft = 0;
  h_.universe().PutPlayer(2, p);
  // Arrive runs first, then the single prompt answers M and 2.
  std::string out = Commands("M\r2\r", 1);
  EXPECT_NE(out.find("Sorry but you have no turns left."), std::string::npos);
  EXPECT_EQ(1, h_.universe().Player(2).Sector);
}

TEST_F(MainLoopTest, FewTurnsAreAnnounced) {
  PlayerRecord p = h_.universe().Player(2);
  // With 41 turns the move leaves 40, and the deduction is announced with that count; the two 0.5
  // draws keep the move free of strikes and black holes.
  p.TurnsLeft = 41;
  h_.universe().PutPlayer(2, p);
  h_.random().Push(0.5);
  h_.random().Push(0.5);
  std::string out = Commands("M\r2\r", 1);
  EXPECT_NE(out.find("One Turn Deducted, 40 left."), std::string::npos);
}

TEST_F(MainLoopTest, BlackHoleCostsTurnsAndMayDropTheShipAtTheHeadquarters) {
  h_.random().Push(0.5);    // strike draw
  h_.random().Push(0.999);  // black hole
  h_.random().Push(0.0);    // three nested draws of the loss: 1 turn
  h_.random().Push(0.0);
  h_.random().Push(0.0);
  h_.random().Push(0.3);  // destination draw
  // With the 0.9 draw the ship ends at XannorHQ, checked below.
  h_.random().Push(0.9);  // off to the headquarters
  std::string out = Commands("M\r2\r", 1);
  EXPECT_NE(out.find("A *-BLACK HOLE-* grabs you! You are lost in the galaxy!"), std::string::npos);
  EXPECT_NE(out.find("You find your location but lost 1 turns!"), std::string::npos);
  PlayerRecord p = h_.universe().Player(2);
  EXPECT_EQ(h_.game().config().XannorHQ, p.Sector);
  // 500, minus one for the move and one lost in the black hole, leaves 498.
  EXPECT_EQ(498, p.TurnsLeft);
}

TEST_F(MainLoopTest, SectorDisplayShowsPortPlanetShipsFightersAndWarpsInOrder) {
  h_.universe().AddPort(2, 1, "Alpha Station", 2);
  SectorRecord s = h_.universe().Sector(1);
  s.Planet = 2;
  s.Fighters = 300;
  s.FighterOwner = 3;
  s.Mines = 4;
  h_.universe().PutSector(1, s);
  Record planet;
  SetText(planet, "Rocky");
  // The stored name length, 5, matches "Rocky".
  SetNumber(planet, planet_field::kNameLength, 5);
  h_.universe().file().WriteRecord(h_.game().config().PlanetRecord(2), planet);
  PlayerRecord other = h_.universe().AddPlayer(3, "Dark Star", 1);
  other.Team = 7;
  // Cloak 0 makes Dark Star visible without sensors.
  other.Cloak = 0;
  h_.universe().PutPlayer(3, other);
  TeamRecord team;
  team.Name = "Night Owls";
  // NameLength 10 matches "Night Owls", and the team lists Dark Star, record 3, as a member.
  team.NameLength = 10;
  team.Members = {3, 0, 0, 0};
  h_.universe().PutTeam(7, team);
  h_.PlayAs(2);
  h_.Run([&] { ShowSector(h_.game(), h_.game().Warps, false); });
  // ExpectInOrder requires these texts to appear in this order in the output.
  testing::ExpectInOrder(h_.Output(), {"Sector: 1", "** WARNING! SECTOR HAS 4 MINES! **",
                                       "Port: Alpha Station, Selling: Org", "Planet: Rocky", "Other Ships: ",
                                       "    Dark Star - Team: 7 - Fighters: 25 - Shields: 1000",
                                       "Fighters in sector: 300 (Belong to Dark Star Team [7] [Night Owls])",
                                       "Warps lead to: 2, 3"});
  EXPECT_EQ(1, h_.universe().Port(2).Sector);  // the display stamps the port's sector
}

TEST_F(MainLoopTest, SensorsFindCloakedShipsOneTimeInFour) {
  PlayerRecord hidden = h_.universe().AddPlayer(3, "Ghost", 2);  // cloaked (-3)
  (void)hidden;
  h_.PlayAs(2);
  // A cloaked ship's sector reads as -2 before any detection.
  ASSERT_EQ(-2, PlayerSectorOf(h_.game(), 3));
  h_.random().Push(0.7);  // first scan: not detected
  h_.Run([&] {
    // Sensors scan the listed warps; the 0.7 draw finds nothing.
    ShowSector(h_.game(), {2, 3, 0, 0, 0, 0}, true);
    h_.random().Push(0.8);  // second scan: detected
    ShowSector(h_.game(), {2, 0, 0, 0, 0, 0}, true);
    // No draw is pushed for the third scan. After the detection Ghost's sector reads 2, so he is
    // listed again without a new roll and the detection line is not repeated.
    ShowSector(h_.game(), {2, 0, 0, 0, 0, 0}, true);
  });
  std::string out = h_.Output();
  EXPECT_EQ(1u, Occurrences(out, "You detect the shimmering of a cloaking device!"));
  EXPECT_EQ(2u, Occurrences(out, "    Ghost - Fighters: 25 - Shields: 1000"));
  EXPECT_EQ(3u, Occurrences(out, "[ Sensors Activated ]"));
  EXPECT_EQ(2, PlayerSectorOf(h_.game(), 3));
}

TEST(SectorDisplay, MoreThanFifteenLinesPause) {
  // Eight player records leave room for seven pilots in sector 1, enough lines to pass fifteen and
  // trigger the pause.
  GameHarness h({.players = 8});
  h.universe().AddPlayer(2, "Star Lord", 1);
  for (int r = 3; r <= 8; ++r) {
    PlayerRecord p = h.universe().AddPlayer(r, "Pilot " + std::to_string(r), 1);
    p.Cloak = 0;
    h.universe().PutPlayer(r, p);
  }
  h.PlayAs(2);
  h.Run([&] { ShowSector(h.game(), h.game().Warps, false); });
  EXPECT_NE(h.Output().find("[ Pause ]"), std::string::npos);
}

TEST_F(MainLoopTest, QuitAskedNoStaysInTheGame) {
  // N at the confirmation keeps the game going; Commands stops after this one prompt.
  std::string out = Commands("Q\rN\r", 1);
  EXPECT_NE(out.find("<Quit>"), std::string::npos);
  EXPECT_NE(out.find("Are you sure (Y/N)? "), std::string::npos);
}

}  // namespace
}  // namespace kt
