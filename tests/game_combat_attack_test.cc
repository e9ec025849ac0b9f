// The A command: choosing a ship, the battle, the shields, the death of the
// target with its salvage, ports and exploding mines.

#include <gtest/gtest.h>

#include "game/combat/ship_attack.h"
#include "game/game.h"
#include "game/play/login.h"
#include "gamedata/alias_file.h"
#include "gamedata/radio_file.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::GameHarness;
using testing::Has;

// The attacker is record 2, the target record 3, and both meet in sector 9.
constexpr int kMe = 2;
constexpr int kTarget = 3;
constexpr int kSector = 9;

class AttackTest : public ::testing::Test {
 protected:
  // Gives the attacker 200 fighters and 1000 shields, and leaves the target with neither.
  void SetUp() override {
    Add(kMe, "Star Lord", 200, 1000);
    Add(kTarget, "Dark Star", 0, 0);
  }
  void Add(int r, const std::string& name, double fighters, double shields, int sector = kSector) {
    PlayerRecord p = h_.universe().AddPlayer(r, name, sector);
    p.Fighters = fighters;
    p.Shields = shields;
    // Cloak is set to 0 after AddPlayer, so both ships are visible to the attack.
    p.Cloak = 0;
    h_.universe().PutPlayer(r, p);
  }
  // A read-modify-write of one player record, for changing a few fields in a test.
  void Change(int r, const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(r);
    change(p);
    h_.universe().PutPlayer(r, p);
  }
  // Each pair pushes value d n times onto the harness's random source, in the order given.
  void Draws(std::initializer_list<std::pair<int, double>> runs) {
    for (auto [n, d] : runs)
      for (int i = 0; i < n; ++i) h_.random().Push(d);
  }
  std::string Attack(const std::string& answers, Next expected = Next::kMainPrompt) {
    h_.PlayAs(kMe);
    h_.TypeAnswers(answers);
    // Starts from a value the test never expects, so the check fails if AttackShip does not
    // return.
    Next next = Next::kRedisplaySector;
    h_.Run([&] { next = AttackShip(h_.game()); });
    EXPECT_EQ(expected, next);
    return h_.Output();
  }
  double Fighters(int r) { return h_.universe().Player(r).Fighters; }
  GameHarness h_;
};

TEST_F(AttackTest, CloakedShipsAreUnseenAndTeamMatesSkipped) {
  Add(4, "Hidden One", 10, 10);
  // A cloak of -2 must hide this ship, and the shared team 7 must make the game skip ship 5.
  Change(4, [](PlayerRecord& p) { p.Cloak = -2; });
  Add(5, "Mate Tom", 10, 10);
  Change(5, [](PlayerRecord& p) { p.Team = 7; });
  Change(kMe, [](PlayerRecord& p) { p.Team = 7; });
  Add(6, "Far Away", 10, 10, 12);
  std::string out = Attack("N\r", Next::kArrive);
  ExpectInOrder(out, {"<Attack>", "Attack Dark Star (Y/N)[Y]? ", "NOT attacking team member Mate Tom!",
                      "There are no other ships in this sector."});
  EXPECT_FALSE(Has(out, "Hidden One"));
  EXPECT_FALSE(Has(out, "Far Away"));

  // With the target and the mate moved away, no ship is left to offer, so no answers are typed.
  Change(kTarget, [](PlayerRecord& p) { p.Sector = 12; });
  Change(5, [](PlayerRecord& p) { p.Sector = 12; });
  out = Attack("", Next::kArrive);
  EXPECT_TRUE(Has(out, "There's no one here!"));
}

TEST_F(AttackTest, AnswersThatCancelWriteNothing) {
  Change(kTarget, [](PlayerRecord& p) { p.Fighters = 50; });
  // Each answer must cancel: empty, zero, a fraction, a negative, two huge numbers, a word, and
  // more fighters than owned. Nothing may be written.
  for (const char* answer : {"\r", "0\r", "0.5\r", "-5\r", "1E30\r", "99999999999\r", "many\r", "201\r"}) {
    std::string out = Attack(std::string("Y\r") + answer);
    EXPECT_EQ(200, Fighters(kMe)) << answer;
    EXPECT_EQ(50, Fighters(kTarget)) << answer;
    EXPECT_FALSE(Has(out, "You lost")) << answer;
    if (std::string(answer) == "201\r") {
      EXPECT_TRUE(Has(out, "You only have 200!"));
    }
  }
  // With no fighters the command refuses before asking anything.
  Change(kMe, [](PlayerRecord& p) { p.Fighters = 0; });
  EXPECT_TRUE(Has(Attack(""), "You don't have any fighters."));
}

TEST_F(AttackTest, BattleConservesFightersAndRadiosTheVictim) {
  Change(kTarget, [](PlayerRecord& p) { p.Fighters = 50; });
  // Ten fighters are sent. The four losses and six losses use up all ten, while the six wins in
  // between cost the target 6 of its 50.
  Draws({{4, 0.9}, {6, 0.1}, {6, 0.9}});  // lose 4, destroy 6, lose 6
  std::string out = Attack("Y\r10\r");
  ExpectInOrder(out, {"You have 200. How many fighters do you wish to use [0]? ",
                      "You lost 10 fighter(s), 190 remain.", "You destroyed 6 enemy fighters, 44 remain."});
  EXPECT_EQ(190, Fighters(kMe));
  EXPECT_EQ(44, Fighters(kTarget));
  RadioFile radio;
  radio.Open();
  ASSERT_EQ(1, radio.Count());
  RadioMessage m = radio.Read(1);
  EXPECT_EQ(kTarget, m.Recipient);
  EXPECT_EQ(-2, m.Sender);
  // 39 is the length of the expected sentence, so any text stored after it is ignored.
  EXPECT_EQ("Star Lord destroyed 6 of your fighters!", m.Text.substr(0, 39));
}

TEST_F(AttackTest, ShieldsThatOutlastTheSurvivorsAreWrittenLowered) {
  Change(kTarget, [](PlayerRecord& p) {
    p.Fighters = 0;
    p.Shields = 300;
  });
  // Twenty 0.1 draws take 300 shields down to 280.
  Draws({{20, 0.1}, {1, 0.9}});  // the shields lose 20, then the fighters lose every exchange
  std::string out = Attack("Y\r50\r");
  ExpectInOrder(out, {"You lost 0 fighter(s), 200 remain.", "Fighters eliminated! Attacking the ship!",
                      "Fighters remaining: 0", "Shields reduced to: 280"});
  EXPECT_EQ(280, h_.universe().Player(kTarget).Shields);
  // The 50 survivors came back once and were then lost against the shields.
  EXPECT_EQ(150, Fighters(kMe));
  // The target survived, so it has no killer.
  EXPECT_EQ(0, h_.universe().Player(kTarget).KilledBy);
}

TEST_F(AttackTest, ADestroyedShipLosesPortsToTheKillerAndItsMinesExplode) {
  // The target will own two ports, in sectors 14 and 15, with treasuries of 200 and 300.
  h_.universe().AddPort(2, 14, "Alpha", 2);
  h_.universe().AddPort(3, 15, "Beta", 3);
  for (int port : {2, 3}) {
    PortRecord p = h_.universe().Port(port);
    p.Owner = kTarget;
    p.Treasury = 100 * port;
    h_.universe().PutPort(port, p);
  }
  SectorRecord s = h_.universe().Sector(kSector);
  s.Mines = 20;
  h_.universe().PutSector(kSector, s);
  // Guard fighters of the target in sector 16, whose owner is checked after the kill.
  SectorRecord guard = h_.universe().Sector(16);
  guard.Fighters = 70;
  guard.FighterOwner = kTarget;
  h_.universe().PutSector(16, guard);
  Change(kTarget, [](PlayerRecord& p) {
    p.PortsOwned = 2;
    p.Mines = 5;
    p.Credits = 1000;
    p.Holds = 10;
    p.Cargo = {4, 0, 0};
    p.SensorRobots = 10;
    p.Missiles = 0;
    // The target is the only member and captain of team 3, which must be freed when it dies.
    p.Team = 3;
  });
  TeamRecord t;
  t.Name = "Owls";
  t.NameLength = 4;
  t.Captain = kTarget;
  t.Members = {kTarget, 0, 0, 0};
  h_.universe().PutTeam(3, t);
  Change(kMe, [](PlayerRecord& p) {
    // Shields this large make the attacker survive the explosion of every mine.
    p.Shields = 100000;
    p.Holds = 20;
  });
  // Salvage: 5 of 10 holds, 500 credits, 5 robots; holds picked at
  // positions 0, 9, 1, 8, 2 of the wreck (ore 4, then 6 empty).
  Draws({{1, 0.5}, {1, 0.5}, {1, 0.5}, {1, 0.5}, {1, 0.0}, {1, 0.95}, {1, 0.15}, {1, 0.9}, {1, 0.2}, {1, 0}});
  std::string out = Attack("Y\r1\r\r\r\r");  // three more-prompts in the explosions
  ExpectInOrder(out, {"You lost 0 fighter(s), 200 remain.", "Fighters eliminated! Attacking the ship!",
                      "The titles to 2 ports of Dark Star are now yours!",
                      "You destroyed the ship and salvaged the following:", "Credits: 500", "Sensor robots: 5",
                      " 2 empty holds ", " 3 holds with ore",
                      "  -  Dark Star had sector mines! They EXPLODED!", "** Sector is Mined!! **",
                      "There are 25 mines here!", "There are 1 mines here!"});
  // 25 matches the 20 sector mines plus the victim's 5 that joined the field.
  EXPECT_EQ(25u, testing::Occurrences(out, "Shields down to 100000 units!"));
  PlayerRecord me = h_.universe().Player(kMe);
  EXPECT_EQ(200, me.Fighters);
  EXPECT_EQ(2, me.PortsOwned);
  // The attacker's starting 1005 credits plus 500, half of the victim's 1000.
  EXPECT_EQ(1005 + 500, me.Credits);
  EXPECT_EQ(25 + 5, me.SensorRobots);
  // The 20 holds plus the 5 salvaged; 3 of them carry the ore.
  EXPECT_EQ(25, me.Holds);
  EXPECT_EQ(3, me.Cargo[0]);
  PlayerRecord victim = h_.universe().Player(kTarget);
  EXPECT_EQ(kMe, victim.KilledBy);
  EXPECT_EQ(0, victim.Sector);
  EXPECT_EQ(0, victim.Mines);  // they went into the sector's field
  EXPECT_EQ(0, victim.Team);
  EXPECT_EQ(0, PlayerSectorOf(h_.game(), kTarget));
  EXPECT_EQ(kMe, h_.universe().Port(2).Owner);
  // Port ownership passes to the killer, but the treasury stays where it was: 300 for port 3.
  EXPECT_EQ(300, h_.universe().Port(3).Treasury);
  EXPECT_EQ(-2, h_.universe().Sector(16).FighterOwner);
  EXPECT_EQ(0, h_.universe().Sector(kSector).Mines);
  EXPECT_TRUE(h_.universe().Team(3).IsFree());
  ExpectInOrder(h_.dir().Slurp("ktmesg.dat"), {"  -  Star Lord killed Dark Star",
                                               "  -  Dark Star had sector mines! They EXPLODED!",
                                               "Star Lord hit sector mines in sector 9!"});
  testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
}

TEST_F(AttackTest, NothingSalvagedFromAnEmptyWreck) {
  Change(kTarget, [](PlayerRecord& p) {
    p.Credits = 0;
    p.Holds = 0;
    p.SensorRobots = 0;
    p.Missiles = 0;
  });
  // A bare Enter takes the default Y, then one fighter is sent.
  std::string out = Attack("\r1\r");
  ExpectInOrder(out, {"You destroyed the ship and salvaged the following:", "NOTHING!"});
  EXPECT_FALSE(Has(out, "titles"));
  testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
}

TEST_F(AttackTest, ExplodingMinesOfTheVictimCanKillTheAttacker) {
  Change(kTarget, [](PlayerRecord& p) { p.Mines = 1; });
  Change(kMe, [](PlayerRecord& p) {
    p.Shields = 0;
    p.Fighters = 1;
    p.Missiles = 0;
    p.SensorRobots = 0;
    p.Holds = 10;
  });
  // A single draw decides this fight; no more values are queued.
  h_.random().Push(0.99);
  h_.PlayAs(kMe);
  h_.TypeAnswers("Y\r1\r");
  // The attacker's death ends the call with kQuit.
  EXPECT_EQ(EndReason::kQuit, h_.Run([&] { AttackShip(h_.game()); }));
  std::string out = h_.Output();
  ExpectInOrder(out, {"They EXPLODED!", "Lost 19 empty holds!", "Your ship has been destroyed!"});  // 10 + 9 salvaged
  EXPECT_EQ(kMe, h_.universe().Player(kTarget).KilledBy);
  // The attacker died by the mines of the ship he destroyed, so he counts as his own killer.
  EXPECT_EQ(kMe, h_.universe().Player(kMe).KilledBy);
  testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

TEST(ShipRestartTest, TheKilledPlayerLearnsHisKillerAndStandsInTheTableAtOnce) {
  testing::GameHarness h;
  // The victim's alias line lets his later login find him by name.
  AppendAlias({"John", "Smith", "Dark", "Star"});
  PlayerRecord killer = h.universe().AddPlayer(kMe, "Star Lord", kSector);
  killer.Cloak = 0;
  h.universe().PutPlayer(kMe, killer);
  PlayerRecord victim = h.universe().AddPlayer(kTarget, "Dark Star", kSector);
  victim.Cloak = 0;
  victim.Fighters = 0;
  victim.Shields = 0;
  h.universe().PutPlayer(kTarget, victim);
  h.PlayAs(kMe);
  h.TypeAnswers("Y\r1\r");
  h.Run([&] { AttackShip(h.game()); });
  EXPECT_EQ(kMe, h.universe().Player(kTarget).KilledBy);

  // The victim's next call, the same day.
  h.PlayAs(kTarget);
  // Cleared so Login starts, as on a new call, with no current player.
  h.game().PlayerRec = 0;
  h.TypeAnswers("\r");
  // No end reason: the call goes on after the ship restarts.
  EXPECT_FALSE(h.Run([&] { Login(h.game()); }).has_value());
  std::string out = h.Output();
  ExpectInOrder(out, {"Star Lord destroyed your ship!", "Your ship is being initialized."});
  PlayerRecord fresh = h.universe().Player(kTarget);
  // The killer is cleared once reported, and the new ship stands in sector 1 both in the file and
  // in the game's table.
  EXPECT_EQ(0, fresh.KilledBy);
  EXPECT_EQ(1, fresh.Sector);
  EXPECT_EQ(1, PlayerSectorOf(h.game(), kTarget));
  testing::ExpectUniverseConsistent(h.universe().file(), h.universe().config());
}

}  // namespace
}  // namespace kt
