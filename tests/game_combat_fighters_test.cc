// F and D at the main prompt, and the mines that explode on arrival.

#include <gtest/gtest.h>

#include "game/combat/fighters_mines.h"
#include "game/game.h"
#include "game/main_loop.h"
#include "game/play/movement.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::GameHarness;
using testing::Has;

// Records of the caller and of another player whose fighters block stationing.
constexpr int kMe = 2;
constexpr int kOther = 3;

class FightersMinesTest : public ::testing::Test {
 protected:
  void SetUp() override { Place(9); }
  // The player in `sector` with 100 fighters and 10 mines, uncloaked.
  void Place(int sector) {
    PlayerRecord p = h_.universe().AddPlayer(kMe, "Star Lord", sector);
    p.Fighters = 100;
    p.Mines = 10;
    p.Cloak = 0;
    h_.universe().PutPlayer(kMe, p);
  }
  // Sets a sector's fighters, owner and mines together; mines default to none.
  void SetSector(int s, double fighters, double owner, double mines = 0) {
    SectorRecord rec = h_.universe().Sector(s);
    rec.Fighters = fighters;
    rec.FighterOwner = owner;
    rec.Mines = mines;
    h_.universe().PutSector(s, rec);
  }
  void ChangePlayer(const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(kMe);
    change(p);
    h_.universe().PutPlayer(kMe, p);
  }
  // Runs one command step as the caller with these answers and returns what the harness printed;
  // the fixture's single harness keeps state from one step to the next within a test.
  std::string Command(const std::function<void()>& step, const std::string& answers) {
    h_.PlayAs(kMe);
    h_.TypeAnswers(answers);
    h_.Run(step);
    return h_.Output();
  }
  std::string F(const std::string& answers) {
    return Command([&] { DropTakeFighters(h_.game()); }, answers);
  }
  std::string D(const std::string& answers) {
    return Command([&] { LayMines(h_.game()); }, answers);
  }
  GameHarness h_;
};

TEST_F(FightersMinesTest, StationingCountsTheFightersAlreadyThere) {
  // 50 of the caller's fighters already guard sector 9, so with 100 aboard 150 are available;
  // asking for 120 defenders leaves 30 in the fleet.
  SetSector(9, 50, kMe);
  std::string out = F("120\r");
  ExpectInOrder(out, {"<Drop/Take Fighters>", "You have 150 fighters available.",
                      "How many fighters do you want defending this sector? ",
                      "Done.  You have 30 fighter(s) in your fleet."});
  EXPECT_EQ(30, h_.universe().Player(kMe).Fighters);
  EXPECT_EQ(120, h_.universe().Sector(9).Fighters);

  F("0.9\r");  // whole fighters only: all of them back on board
  EXPECT_EQ(150, h_.universe().Player(kMe).Fighters);
  EXPECT_EQ(0, h_.universe().Sector(9).Fighters);
  // An emptied sector still names the caller as owner.
  EXPECT_EQ(kMe, h_.universe().Sector(9).FighterOwner);
}

TEST_F(FightersMinesTest, FightersRefusalsWriteNothing) {
  struct Case {
    int sector;
    double fighters, owner;
    const char* answer;
    const char* text;  // "" for a silent cancel
  };
  // Sector 7 lies in the Union; another player's or the -1 fighters block stationing; 151 is more
  // than the 150 available; the rest cancel silently. Each case uses a fresh harness, so nothing
  // carries over.
  const Case cases[] = {
      {7, 0, 0, "5\r", "You can't leave fighters in the Union (sectors 1-7)"},
      {9, 10, kOther, "5\r", "There are already fighters in this sector!"},
      {9, 10, -1, "5\r", "There are already fighters in this sector!"},
      {9, 50, kMe, "151\r", "You don't have that many ships available"},
      {9, 50, kMe, "99999999999\r", ""},
      {9, 50, kMe, "1E30\r", ""},
      {9, 50, kMe, "-5\r", ""},
      {9, 50, kMe, "lots\r", ""},
      {9, 50, kMe, "\r", ""},
  };
  for (const Case& c : cases) {
    GameHarness h;
    PlayerRecord p = h.universe().AddPlayer(kMe, "Star Lord", c.sector);
    p.Fighters = 100;
    h.universe().PutPlayer(kMe, p);
    SectorRecord s = h.universe().Sector(c.sector);
    s.Fighters = c.fighters;
    s.FighterOwner = c.owner;
    h.universe().PutSector(c.sector, s);
    h.PlayAs(kMe);
    h.TypeAnswers(c.answer);
    h.Run([&] { DropTakeFighters(h.game()); });
    std::string out = h.Output();
    if (*c.text) {
      EXPECT_TRUE(Has(out, c.text)) << c.answer << out;
    }
    EXPECT_FALSE(Has(out, "Done.")) << c.answer;
    EXPECT_EQ(100, h.universe().Player(kMe).Fighters) << c.answer;
    EXPECT_EQ(c.fighters, h.universe().Sector(c.sector).Fighters) << c.answer;
    EXPECT_EQ(c.owner, h.universe().Sector(c.sector).FighterOwner) << c.answer;
  }
}

TEST_F(FightersMinesTest, LayingMinesProtectsTheLayerUntilHeMoves) {
  // Fractional mines are accepted: 2.5 laid leaves 7.5 aboard, and SkipMines keeps the next Arrive
  // from setting them off.
  std::string out = D("2.5\r");
  ExpectInOrder(out, {"You have 10 mines. Drop how many? [0] -=>", "Sector 9 is now mined!"});
  EXPECT_EQ(7.5, h_.universe().Player(kMe).Mines);
  EXPECT_EQ(2.5, h_.universe().Sector(9).Mines);
  EXPECT_TRUE(h_.game().SkipMines);
  // The arrival right after laying skips the field entirely, which keeps all 2.5 mines.
  h_.Run([&] { Arrive(h_.game()); });
  EXPECT_FALSE(Has(h_.Output(), "Sector is Mined"));
  EXPECT_EQ(2.5, h_.universe().Sector(9).Mines);

  // Back after a move: the whole field explodes, a fraction as a whole mine.
  h_.game().SkipMines = false;
  ChangePlayer([](PlayerRecord& p) { p.Shields = 5000; });
  // A 0 draw makes every blast the smallest loss, so the shields stay at 5000; the 2.5 field goes
  // off three times, at 2.5, 1.5 and .5, the fraction counting as a whole mine.
  h_.random().Push(0);
  h_.Run([&] { Arrive(h_.game()); });
  out = h_.Output();
  ExpectInOrder(out, {"** Sector is Mined!! **", "There are 2.5 mines here!", "Shields down to 5000 units!",
                      "There are 1.5 mines here!", "There are .5 mines here!"});
  EXPECT_EQ(3u, testing::Occurrences(out, "Shields down to"));
  EXPECT_EQ(0, h_.universe().Sector(9).Mines);
  std::string news = h_.dir().Slurp("ktmesg.dat");
  // A single newspaper entry reports the hit and the final shield value.
  ExpectInOrder(news, {"Star Lord hit sector mines in sector 9!", "Shields reduced to 5000 units!"});
}

TEST_F(FightersMinesTest, MineRefusalsWriteNothing) {
  struct Case {
    int sector;
    double mines;
    const char* answer;
    const char* text;
  };
  // Half a mine carried counts as none; sector 7 is in the Union; 11 is more than the 10 carried,
  // and 0.5, huge, negative and text counts are refused silently, although 2.5 was accepted above.
  const Case cases[] = {
      {9, 0.5, "1\r", "You don't HAVE any sector mines!"},
      {7, 10, "1\r", "The Union doesnt like the home 7 sectors mined!"},
      {9, 10, "11\r", ""},
      {9, 10, "0.5\r", ""},
      {9, 10, "1E30\r", ""},
      {9, 10, "99999999999\r", ""},
      {9, 10, "-3\r", ""},
      {9, 10, "x\r", ""},
  };
  for (const Case& c : cases) {
    GameHarness h;
    PlayerRecord p = h.universe().AddPlayer(kMe, "Star Lord", c.sector);
    p.Mines = c.mines;
    h.universe().PutPlayer(kMe, p);
    h.PlayAs(kMe);
    h.TypeAnswers(c.answer);
    bool laid = true;
    h.Run([&] { laid = LayMines(h.game()); });
    std::string out = h.Output();
    // LayMines reports false on each refusal, and SkipMines stays clear.
    EXPECT_FALSE(laid) << c.answer;
    if (*c.text) {
      EXPECT_TRUE(Has(out, c.text)) << c.answer;
    }
    EXPECT_EQ(c.mines, h.universe().Player(kMe).Mines) << c.answer;
    EXPECT_EQ(0, h.universe().Sector(c.sector).Mines) << c.answer;
    EXPECT_FALSE(h.game().SkipMines);
  }
}

TEST_F(FightersMinesTest, NegativeMinesCarriedAreRepaired) {
  // A negative count aboard is treated as none and written back as 0.
  ChangePlayer([](PlayerRecord& p) { p.Mines = -4; });
  std::string out = D("");
  EXPECT_TRUE(Has(out, "You don't HAVE any sector mines!"));
  EXPECT_EQ(0, h_.universe().Player(kMe).Mines);
}

TEST_F(FightersMinesTest, ShieldsTakeTheBlastsThenEveryRowOfTheShip) {
  // 3 mines against 300 shields, draws 0.1, 0.5 and then 0: the first blast takes 100 units (200
  // left), the second more than the 200 remaining, and the third, with shields gone, takes the
  // smallest loss from each row the ship carries.
  SetSector(9, 0, 0, 3);
  ChangePlayer([](PlayerRecord& p) {
    p.Shields = 300;
    p.Fighters = 30;
    p.Cloak = -3;
    p.Missiles = 1;
    p.SensorRobots = 25;
    p.Mines = 0;
    p.Holds = 20;
    p.Cargo = {5, 0, 0.5};
  });
  for (double d : {0.1, 0.5}) h_.random().Push(d);
  h_.random().Push(0);  // every later draw: the smallest loss
  std::string out = Command([&] { Arrive(h_.game()); }, "");
  ExpectInOrder(out, {"There are 3 mines here!", "Shields down to 200 units!", "There are 2 mines here!",
                      "Shields disintegrated!", "There are 1 mines here!", "Lost 1 fighters!",
                      "Lost 1 days cloak!", "Lost 1 Missiles!", "Lost 1 robots!", "Lost 1 holds of ore!",
                      "Lost 0 holds of equipment!", "Lost 1 empty holds!"});
  EXPECT_FALSE(Has(out, " mines!\r\nLost"));  // no mines carried, no row
  PlayerRecord p = h_.universe().Player(kMe);
  EXPECT_EQ(0, p.Shields);
  EXPECT_EQ(29, p.Fighters);
  // The cloak value moves from -3 to -2 for the one day lost.
  EXPECT_EQ(-2, p.Cloak);
  EXPECT_EQ(0, p.Missiles);
  EXPECT_EQ(24, p.SensorRobots);
  EXPECT_EQ((std::array<double, 3>{4, 0, 0.5}), p.Cargo);  // half a hold draws no whole loss
  EXPECT_EQ(19, p.Holds);
  EXPECT_EQ(0, h_.universe().Sector(9).Mines);
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), "Shields reduced to 0 units!"));
}

TEST_F(FightersMinesTest, TheLastHoldLostDestroysTheShipAndEndsTheCall) {
  // Two mines against a ship with nothing but 10 empty holds; the caller also owns the sector 12
  // fighters and port 2 with 900 in its treasury, so the death's clean-up can be checked.
  SetSector(9, 0, 0, 2);
  SetSector(12, 400, kMe);
  PortRecord port;
  h_.universe().AddPort(2, 12, "Alpha", 2);
  port = h_.universe().Port(2);
  port.Owner = kMe;
  port.Treasury = 900;
  h_.universe().PutPort(2, port);
  ChangePlayer([](PlayerRecord& p) {
    p.Shields = 0;
    p.Fighters = 0;
    p.Missiles = 0;
    p.SensorRobots = 0;
    p.Mines = 0;
    p.Holds = 10;
    p.PortsOwned = 1;
    p.Credits = 5000;
  });
  h_.random().Push(0.99);  // 10 of 10 empty holds
  h_.PlayAs(kMe);
  // Run returns the end reason: losing the last hold destroys the ship and ends the call inside
  // Arrive.
  std::optional<EndReason> end = h_.Run([&] { Arrive(h_.game()); });
  EXPECT_EQ(EndReason::kQuit, end);
  std::string out = h_.Output();
  ExpectInOrder(out, {"There are 2 mines here!", "Lost 10 empty holds!", "Your ship has been destroyed!",
                      "Generating ScoreBoard"});
  EXPECT_EQ(1u, testing::Occurrences(out, "There are"));  // the second mine never went off
  PlayerRecord p = h_.universe().Player(kMe);
  // Death clears the ship: killer set to his own record, sector, credits and holds zeroed; his
  // sector 12 fighters pass to owner -2 and his port loses its owner and treasury.
  EXPECT_EQ(kMe, p.KilledBy);
  EXPECT_EQ(0, p.Sector);
  EXPECT_EQ(0, p.Credits);
  EXPECT_EQ(0, p.Holds);
  EXPECT_EQ(1, h_.universe().Sector(9).Mines);
  EXPECT_EQ(-2, h_.universe().Sector(12).FighterOwner);
  EXPECT_EQ(0, h_.universe().Port(2).Owner);
  EXPECT_EQ(0, h_.universe().Port(2).Treasury);
  ExpectInOrder(h_.dir().Slurp("ktmesg.dat"), {"Star Lord hit sector mines in sector 9!", "  -  Star Lord was killed!"});
  testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
}

TEST_F(FightersMinesTest, MainPromptDispatchesTheCombatCommands) {
  // F with an empty answer opens the fighter command and changes nothing.
  std::string out = Command([&] { MainPrompt(h_.game()); }, "F\r\r");
  EXPECT_TRUE(Has(out, "<Drop/Take Fighters>"));
  Next next = Next::kMainPrompt;
  // D laying one mine sends the main loop back to redisplay the sector.
  out = Command([&] { next = MainPrompt(h_.game()); }, "D\r1\r");
  EXPECT_TRUE(Has(out, "Sector 9 is now mined!"));
  EXPECT_EQ(Next::kRedisplaySector, next);
  // For the missile and robot launches an empty sector answer follows the letter; A alone in the
  // sector finds no one to attack.
  const std::pair<const char*, const char*> launches[] = {
      {"!\r\r", "Send your cruise missile to what sector?"},
      {"R\r\r", "Send your robot sensor probe to what sector?"},
      {"A\r", "There's no one here!"},
  };
  for (auto [answers, text] : launches) {
    EXPECT_TRUE(Has(Command([&] { MainPrompt(h_.game()); }, answers), text)) << answers;
  }
}

}  // namespace
}  // namespace kt
