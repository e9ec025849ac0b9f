// A caller who hangs up (or falls asleep) at a more-prompt in the middle of
// a mine field, a missile or robot flight, a shot back or a Xannor strike
// finds the action done at his next call: the records are those of the
// finished action, and a death stands.

#include <gtest/gtest.h>

#include "game/combat/missiles.h"
#include "game/game.h"
#include "game/play/movement.h"
#include "game/play/turns.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::GameHarness;
using testing::Has;

constexpr int kMe = 2;
constexpr int kShip = 3;
constexpr int kOwner = 4;
constexpr int kHere = 9;
constexpr int kHq = 40;
constexpr int kFirst = 11;  // the long way round: 10 - 11 - ... - 35 - 9
constexpr int kLast = 35;

class CombatHangUpTest : public ::testing::Test {
 protected:
  CombatHangUpTest() : h_(testing::UniverseSize{5, kHq, 4, 3}) {}
  void SetUp() override {
    auto& u = h_.universe();
    u.SetWarps(kHere, {10});
    u.SetWarps(10, {kFirst});
    for (int s = kFirst; s < kLast; ++s) u.SetWarps(s, {s + 1});
    u.SetWarps(kLast, {kHere});
    u.SetWarps(kHq, {kFirst});
    PlayerRecord me = u.AddPlayer(kMe, "Star Lord", kHere);
    me.Cloak = 0;
    me.Missiles = 40;
    me.Fighters = 100;
    me.Shields = 0;
    me.Score = 0;
    u.PutPlayer(kMe, me);
    PlayerRecord ship = u.AddPlayer(kShip, "Dark Star", 10);
    ship.Cloak = 0;
    ship.Fighters = 50;
    ship.Shields = 5000;
    ship.Missiles = 3;
    u.PutPlayer(kShip, ship);
    u.AddPlayer(kOwner, "Red Baron", 1);
    Guard(kHq, 5000, -1);
  }
  void Guard(int sector, double fighters, double owner) {
    SectorRecord s = h_.universe().Sector(sector);
    s.Fighters = fighters;
    s.FighterOwner = owner;
    h_.universe().PutSector(sector, s);
  }
  // Fighters of `owner` all along the long way round.
  void GuardTheWayRound(double owner) {
    for (int s = kFirst; s <= kLast; ++s) Guard(s, 100, owner);
  }
  void Change(int r, const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(r);
    change(p);
    h_.universe().PutPlayer(r, p);
  }
  // Runs `step` with these answers and nothing more: the caller is gone at
  // the first more-prompt after them.
  void HangUpDuring(const std::string& answers, const std::function<void(Game&)>& step) {
    h_.PlayAs(kMe);
    h_.TypeAnswers(answers);
    end_ = h_.Run([&] { step(h_.game()); });
    out_ = h_.Output();
    EXPECT_EQ(EndReason::kInactivity, end_) << out_;
  }
  PlayerRecord Player(int r) { return h_.universe().Player(r); }
  SectorRecord Sector(int s) { return h_.universe().Sector(s); }
  std::string News() { return h_.dir().Slurp("ktmesg.dat"); }
  void ExpectConsistent() {
    testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
  }
  GameHarness h_;
  std::string out_;
  std::optional<EndReason> end_;
};

TEST_F(CombatHangUpTest, AMineFieldExplodesWhole) {
  Change(kMe, [](PlayerRecord& p) { p.Shields = 30000; });
  SectorRecord s = Sector(kHere);
  s.Mines = 30;
  h_.universe().PutSector(kHere, s);
  h_.random().Push(0.5);  // every blast takes 500 units
  HangUpDuring("", Arrive);
  ExpectInOrder(out_, {"** Sector is Mined!! **", "There are 30 mines here!", "[ENTER] for more"});
  EXPECT_FALSE(Has(out_, "There are 1 mines here!"));  // the caller left before the last line
  EXPECT_EQ(0, Sector(kHere).Mines);
  EXPECT_EQ(15000, Player(kMe).Shields);
  ExpectInOrder(News(), {"Star Lord hit sector mines in sector 9!", "Shields reduced to 15000 units!"});
}

TEST_F(CombatHangUpTest, ADeathInAMineFieldStands) {
  Change(kMe, [](PlayerRecord& p) {
    p.Fighters = 0;
    p.Missiles = 0;
    p.SensorRobots = 0;
    p.Mines = 0;
    p.Holds = 40;
  });
  SectorRecord s = Sector(kHere);
  s.Mines = 100;
  h_.universe().PutSector(kHere, s);
  h_.random().Push(0.1);  // every blast takes one empty hold
  HangUpDuring("", Arrive);
  ExpectInOrder(out_, {"There are 100 mines here!", "Lost 1 empty holds!", "[ENTER] for more"});
  EXPECT_FALSE(Has(out_, "Your ship has been destroyed!"));
  EXPECT_EQ(kMe, Player(kMe).KilledBy);
  EXPECT_EQ(0, Player(kMe).Holds);
  EXPECT_EQ(0, Player(kMe).Sector);
  EXPECT_EQ(60, Sector(kHere).Mines);
  ExpectInOrder(News(), {"Star Lord hit sector mines in sector 9!", "  -  Star Lord was killed!"});
  ExpectConsistent();
}

TEST_F(CombatHangUpTest, ARobotIsSpentAndMissilesDoTheirWork) {
  GuardTheWayRound(kOwner);
  Change(kShip, [](PlayerRecord& p) { p.Sector = 1; });  // out of the way
  h_.random().Push(0.5);  // no probe is shot down; a missile a group
  HangUpDuring("35\r", LaunchRobot);
  ExpectInOrder(out_, {"*** Sensor Robot Report ***", "[ENTER] for more"});
  EXPECT_EQ(24, Player(kMe).SensorRobots);
  EXPECT_EQ(499, Player(kMe).TurnsLeft);

  HangUpDuring("35\r30\r", LaunchMissiles);
  ExpectInOrder(out_, {"*** Missile Report ***", "[ENTER] for more"});
  EXPECT_EQ(10, Player(kMe).Missiles);
  EXPECT_EQ(498, Player(kMe).TurnsLeft);
  for (int s = kFirst; s <= kLast; ++s) {
    EXPECT_EQ(0, Sector(s).Fighters) << s;
    EXPECT_EQ(0, Sector(s).FighterOwner) << s;
  }
  ExpectConsistent();
}

TEST_F(CombatHangUpTest, ADeathByAShotBackStands) {
  GuardTheWayRound(kShip);  // the defender's own fighters let his missiles by
  h_.random().Push(0.5);
  HangUpDuring("10\r1\r", LaunchMissiles);
  ExpectInOrder(out_, {"Dark Star shot back with 2 missiles at you!", "[ENTER] for more"});
  EXPECT_FALSE(Has(out_, "Your ship has been destroyed!"));
  EXPECT_EQ(kShip, Player(kMe).KilledBy);
  EXPECT_EQ(4750, Player(kShip).Shields);
  EXPECT_EQ(1, Player(kShip).Missiles);
  EXPECT_EQ(39, Player(kMe).Missiles);
  EXPECT_EQ(1u, testing::Occurrences(News(), "  -  Dark Star killed Star Lord"));
  ExpectConsistent();
}

TEST_F(CombatHangUpTest, ADeathByTheXannorStands) {
  struct Case {
    const char* name;
    std::vector<double> draws;
    std::function<void()> before;
    std::string answers;
    std::function<void(Game&)> step;
  };
  const Case cases[] = {
      {"revenge",
       {0.5},
       [this] { Guard(10, 10000, -1); },
       "10\r1\r",
       [](Game& g) { LaunchMissiles(g); }},
      {"at random",
       {0.995, 0.5, 0.5, 0.2, 0.5},  // a strike of 4 missiles at sector 9
       [this] { Change(kMe, [](PlayerRecord& p) { p.Score = 50000000; }); },
       "",
       [](Game& g) { DeductTurn(g); }},
  };
  size_t deaths = 0;  // the newspaper stays from case to case
  for (const Case& c : cases) {
    SetUp();
    GuardTheWayRound(-1);
    c.before();
    for (double d : c.draws) h_.random().Push(d);
    HangUpDuring(c.answers, c.step);
    ExpectInOrder(out_, {"The Xannor have launched 4 missiles at sector 9!", "[ENTER] for more"});
    EXPECT_FALSE(Has(out_, "Your ship has been destroyed!")) << c.name;
    EXPECT_EQ(-1, Player(kMe).KilledBy) << c.name;
    EXPECT_EQ(0, Player(kMe).Sector) << c.name;
    EXPECT_EQ(++deaths, testing::Occurrences(News(), "  -  The Xannor killed Star Lord")) << c.name;
    ExpectConsistent();
  }
}

}  // namespace
}  // namespace kt
