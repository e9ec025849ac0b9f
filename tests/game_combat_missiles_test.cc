// Cruise missiles and sensor robots along a fixture course, the shot back
// and the Xannor's strikes.

#include <gtest/gtest.h>

#include "game/combat/missiles.h"
#include "game/game.h"
#include "game/play/turns.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::GameHarness;
using testing::Has;

// Record numbers of the three players. Launch always plays as kMe, so every flight starts in
// sector 9.
constexpr int kMe = 2;
constexpr int kShip = 3;
constexpr int kOwner = 4;
// Sector of the Xannor guard set up last in SetUp. It is also the highest sector the launch prompt
// offers ("1 to 30"), so 31 in the refusal cases is out of range.
constexpr int kHq = 30;

// The course 9 - 10 - 11 - 12 - 13: fighters of another player in 10, 20
// mines in 11, a ship and a port in 12, a planet in 13. 9 - 7 - 5 and 7 - 20
// cross the Union; 25 is cut off; the Xannor headquarters in 30 reach 10.
class MissileTest : public ::testing::Test {
 protected:
  MissileTest() : h_(testing::UniverseSize{5, 30, 4, 3}) {}
  void SetUp() override {
    auto& u = h_.universe();
    // Link lists each sector's neighbours. Sector 12 is the only way into 13, so every flight
    // there passes 10, 11 and 12. Sector 25 is never linked, so a flight there has no course.
    u.Link(9, {10, 7});
    u.Link(10, {11, kHq});
    u.Link(11, {12});
    u.Link(12, {13});
    u.Link(7, {5, 20});
    PlayerRecord me = u.AddPlayer(kMe, "Star Lord", 9);
    // Cloak is zeroed on both ships so that neither is cloaked during the flights. In these tests
    // a negative Cloak means cloaked.
    me.Cloak = 0;
    // The launch prompt reports this 40, and the tests check what is left against it.
    me.Missiles = 40;
    me.Fighters = 100;
    u.PutPlayer(kMe, me);
    PlayerRecord ship = u.AddPlayer(kShip, "Dark Star", 12);
    ship.Cloak = 0;
    ship.Fighters = 50;
    // These 100 shields and 50 fighters are what the full-strength flight must strip before the
    // ship is destroyed.
    ship.Shields = 100;
    ship.Missiles = 0;
    u.PutPlayer(kShip, ship);
    u.AddPlayer(kOwner, "Red Baron", 20);
    // Owner kOwner makes the 100 fighters in sector 10 hostile to kMe, so they are the first
    // obstacle on the course.
    Guard(10, 100, kOwner);
    SectorRecord mined = u.Sector(11);
    mined.Mines = 20;
    u.PutSector(11, mined);
    u.AddPort(2, 12, "Alpha", 2);
    // Planet 1 is edited at the record level: read, decode, change, encode, then write back.
    // NameLength must match the five letters of the name.
    Record r = u.file().ReadRecord(u.config().PlanetRecord(1));
    PlanetRecord p = DecodePlanet(r);
    p.Name = "Terra";
    p.NameLength = 5;
    p.Owner = kOwner;
    p.GroundForces = 20;
    // The three production values add up to 3000, the figure the full flight reports as reduced to
    // 0.
    p.Production = {1000, 1000, 1000};
    p.Stock = {5000, 20000, 0};
    EncodePlanet(p, r);
    u.file().WriteRecord(u.config().PlanetRecord(1), r);
    SectorRecord s13 = u.Sector(13);
    // Sector 13 points at planet record 1. The full flight sets this back to 0 when the planet is
    // destroyed.
    s13.Planet = 1;
    u.PutSector(13, s13);
    // Owner -1 is how these tests mark Xannor fighters. The revenge test shows it, where sector 10
    // is reported as defended by The Xannor.
    Guard(kHq, 5000, -1);
  }
  // Overwrites the fighter count and owner of one sector. Guard(s, 0, 0) clears a sector so that a
  // flight passes straight through it.
  void Guard(int sector, double fighters, double owner) {
    SectorRecord s = h_.universe().Sector(sector);
    s.Fighters = fighters;
    s.FighterOwner = owner;
    h_.universe().PutSector(sector, s);
  }
  // Read-modify-write of one player record: the lambda edits a copy, which is then stored back.
  void Change(int r, const std::function<void(PlayerRecord&)>& change) {
    PlayerRecord p = h_.universe().Player(r);
    change(p);
    h_.universe().PutPlayer(r, p);
  }
  // Re-enters as kMe and types every answer up front. end_ records how Run ended (kQuit in the
  // tests where the shooter dies), and out_ keeps the output for ExpectInOrder. next stays empty
  // if the launch function does not return inside Run.
  std::optional<Next> Launch(bool robot, const std::string& answers) {
    h_.PlayAs(kMe);
    h_.TypeAnswers(answers);
    std::optional<Next> next;
    end_ = h_.Run([&] { next = robot ? LaunchRobot(h_.game()) : LaunchMissiles(h_.game()); });
    out_ = h_.Output();
    return next;
  }
  PlanetRecord Planet() {
    return DecodePlanet(h_.universe().file().ReadRecord(h_.universe().config().PlanetRecord(1)));
  }
  PlayerRecord Player(int r) { return h_.universe().Player(r); }
  // The news file the flights append to; tests search it for the kill and strike lines.
  std::string News() { return h_.dir().Slurp("ktmesg.dat"); }
  void ExpectConsistent() {
    testing::ExpectUniverseConsistent(h_.universe().file(), h_.universe().config());
  }
  GameHarness h_;
  std::string out_;
  std::optional<EndReason> end_;
};

TEST_F(MissileTest, MissilesFightTheirWayThroughFightersMinesAShipAndAPlanet) {
  h_.random().Push(0.5);  // every draw: half
  // 31 of the 40 missiles are enough to clear every obstacle and reach 13, leaving 40 - 31 = 9.
  // The launch costs one turn, so TurnsLeft goes from 500 to 499.
  EXPECT_EQ(Next::kRedisplaySector, Launch(false, "13\r31\r"));
  ExpectInOrder(out_, {"You have 40. Send your cruise missile to what sector? [ 1 to 30 ] ?", "Send how many? [0] ?",
                       "Loading course into Missile computer.", "*** Missile Report ***",
                       "Sector: 10 defended by Red Baron with 100 fighters.", "The Missiles destroyed 100 fighters!",
                       "The Missile found 20 SECTOR MINES in sector 11!", "The missiles destroyed 20 mines!",
                       "The missiles attacked Dark Star in 12 reducing",
                       "shields to 0 units and destroying 50 fighters!", "Dark Star was destroyed!",
                       "The Missiles attacked planet Terra in sector 13!", "Ground forces reduced to 0!",
                       "Productivity reduced by 3000 units to 0 units from 3000 units!", "The planet was destroyed!!",
                       "*** End of Report ***"});
  PlayerRecord me = Player(kMe);
  EXPECT_EQ(9, me.Missiles);
  EXPECT_EQ(499, me.TurnsLeft);
  // Once every fighter is gone the owner is reset too, so no owner stays on an empty sector.
  EXPECT_EQ(0, h_.universe().Sector(10).Fighters);
  EXPECT_EQ(0, h_.universe().Sector(10).FighterOwner);
  EXPECT_EQ(0, h_.universe().Sector(11).Mines);
  EXPECT_EQ(kMe, Player(kShip).KilledBy);
  // The destroyed ship records its killer and is moved to sector 0.
  EXPECT_EQ(0, Player(kShip).Sector);
  PlanetRecord p = Planet();
  EXPECT_TRUE(p.IsFree());
  EXPECT_EQ(0, p.GroundForces);
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), p.Production);
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), p.Stock);
  // Destroying the planet frees its record and unhooks it from sector 13.
  EXPECT_EQ(0, h_.universe().Sector(13).Planet);
  ExpectInOrder(News(), {"Star Lord's Missiles destroyed 100 fighters in sector 10!",
                         "Star Lord's Missiles hit sector mines in sector 11!",
                         "Star Lord's missiles attacked Dark Star in 12 reducing",
                         "shields to 0 units and destroying 50 fighters!", "  -  Star Lord killed Dark Star",
                         "Star Lord's Missiles attacked planet Terra in sector 13!", "Ground forces reduced to 0!",
                         "The planet was destroyed!!"});
  ExpectConsistent();
}

TEST_F(MissileTest, FewMissilesEndInTheMineField) {
  // Sector 10 is cleared so the three missiles meet the mines first. Each missile takes one mine,
  // so 3 of the 20 mines go (17 left), 40 - 3 = 37 missiles remain, and the flight ends before it
  // reaches 12.
  Guard(10, 0, 0);
  h_.random().Push(0.5);
  Launch(false, "13\r3\r");
  ExpectInOrder(out_, {"The Missile found 20 SECTOR MINES in sector 11!", "The missiles destroyed 3 mines!"});
  EXPECT_FALSE(Has(out_, "Dark Star"));
  EXPECT_FALSE(Has(out_, "End of Report"));
  EXPECT_EQ(17, h_.universe().Sector(11).Mines);
  EXPECT_EQ(37, Player(kMe).Missiles);
}

TEST_F(MissileTest, TheUnionPoliceStopMissilesAimedAtTheUnionOnly) {
  h_.random().Push(0.5);
  // Sector 5 lies in the Union, so the police stop that flight. The flight to 20 passes through 7,
  // in the Union, but is not aimed at Union space, so it completes.
  Launch(false, "5\r1\r");
  EXPECT_TRUE(Has(out_, "The Union Police have destroyed the Missiles!"));
  Launch(false, "20\r1\r");
  EXPECT_FALSE(Has(out_, "Union Police"));
  EXPECT_TRUE(Has(out_, "*** End of Report ***"));
  // Both launches spent a missile, including the one the police stopped: 40 - 1 - 1 = 38.
  EXPECT_EQ(38, Player(kMe).Missiles);
}

TEST_F(MissileTest, ARobotReportsOutAndBackAndChangesNothing) {
  h_.random().Push(0.5);
  EXPECT_EQ(Next::kRedisplaySector, Launch(true, "13\r"));
  ExpectInOrder(out_, {"Send your robot sensor probe to what sector?", "*** Sensor Robot Report ***",
                       "Sector: 10 defended by Red Baron with 100 fighters.", "Your Sensor Robot is UNDER ATTACK!!!",
                       "Your probe found 100 fighters in sector 10!",
                       "The Sensor Robot found 20 SECTOR MINES in sector 11!", "They DID NOT go off!",
                       "Sector: 12 - Found: Dark Star - Fighters: 50 - Shields: 100", "Port: Alpha, Org",
                       "Planet: Terra", "Computing return course...", "Sector: 12 - Found: Dark Star",
                       "Your probe found 100 fighters in sector 10!", "*** End of Report ***"});
  // One probe is used (25 to 24) and one turn is spent. The robot reports on the way out and on
  // the way back but leaves the mines, the fighters and the ship untouched.
  EXPECT_EQ(24, Player(kMe).SensorRobots);
  EXPECT_EQ(499, Player(kMe).TurnsLeft);
  EXPECT_EQ(20, h_.universe().Sector(11).Mines);
  EXPECT_EQ(100, h_.universe().Sector(10).Fighters);
  EXPECT_EQ(0, Player(kShip).KilledBy);
}

TEST_F(MissileTest, ARobotCanBeShotDownAndAFlightWithoutCourseSelfDestructs) {
  // With 2500 fighters in sector 10, the draws decide whether the probe survives. Here the
  // fighters win, so the probe is lost before the return leg.
  Guard(10, 2500, kOwner);
  for (double d : {0.5, 0.9, 0.1}) h_.random().Push(d);  // the turn; 0.9 x 2500 beats 0.1 x 2500
  Launch(true, "13\r");
  ExpectInOrder(out_, {"Your probe found 2500 fighters in sector 10!", "Your probe was destroyed!"});
  EXPECT_FALSE(Has(out_, "Computing return course"));
  // Sector 25 has no links, so no course exists and the robot destroys itself. It still counts as
  // a spent probe and a turn, so after both launches there are 25 - 2 = 23 robots and 500 - 2 =
  // 498 turns.
  Launch(true, "25\r");
  EXPECT_TRUE(Has(out_, " Sensor Robot self destructed!"));
  EXPECT_EQ(23, Player(kMe).SensorRobots);
  EXPECT_EQ(498, Player(kMe).TurnsLeft);
}

TEST_F(MissileTest, LaunchRefusalsSpendNothing) {
  struct Case {
    std::string answers;
    const char* text;
  };
  const Case cases[] = {
      {"\r", ""},
      {"31\r\r", "Invalid Sector number!"},
      {"0\r\r", "Invalid Sector number!"},
      {"-4\r\r", "Invalid Sector number!"},
      {"1E30\r", ""},
      {"99999999999\r\r", "Invalid Sector number!"},
      {"13\r0\r", ""},
      {"13\r-2\r", ""},
      {"13\rlots\r", ""},
      {"13\r41\r", "You dont have that many!"},
      {"13\r99999999999\r", ""},
  };
  // Every answer set must leave missiles and turns unchanged and print no report. An empty text
  // skips only the check for the message.
  for (const Case& c : cases) {
    Launch(false, c.answers);
    if (*c.text) {
      EXPECT_TRUE(Has(out_, c.text)) << c.answers;
    }
    EXPECT_FALSE(Has(out_, "Report")) << c.answers;
    EXPECT_EQ(40, Player(kMe).Missiles) << c.answers;
    EXPECT_EQ(500, Player(kMe).TurnsLeft) << c.answers;
  }
  // With no robots the refusal comes before any prompt, so no answers are needed.
  Change(kMe, [](PlayerRecord& p) { p.SensorRobots = 0; });
  Launch(true, "");
  EXPECT_TRUE(Has(out_, "You dont have any!"));
}

TEST_F(MissileTest, AShipHitFiresBackAndItsKillIsItsOwn) {
  // The ship is moved into the cleared sector 10, next to 9, with 3 missiles to fire back. kMe has
  // no shields and owns port 2.
  Guard(10, 0, 0);
  Change(kShip, [](PlayerRecord& p) {
    p.Sector = 10;
    p.Shields = 5000;
    p.Missiles = 3;
  });
  Change(kMe, [](PlayerRecord& p) {
    p.Shields = 0;
    p.PortsOwned = 1;
  });
  PortRecord port = h_.universe().Port(2);
  port.Owner = kMe;
  port.Treasury = 700;
  h_.universe().PutPort(2, port);
  h_.random().Push(0.5);
  Launch(false, "10\r1\r");
  // The return fire kills kMe, which ends the session with kQuit.
  EXPECT_EQ(EndReason::kQuit, end_);
  ExpectInOrder(out_, {"The missiles attacked Dark Star in 10 reducing", "shields to 4750 units",
                       "Dark Star shot back with 2 missiles at you!", "The missiles attacked Star Lord in 9 reducing",
                       "Star Lord was destroyed!", "Your ship has been destroyed!"});
  EXPECT_FALSE(Has(out_, "titles"));
  // One missile took 250 of the 5000 shields. The ship fired 2 of its 3 missiles and kept 1.
  EXPECT_EQ(4750, Player(kShip).Shields);
  EXPECT_EQ(1, Player(kShip).Missiles);
  EXPECT_EQ(kShip, Player(kMe).KilledBy);
  // Port 2 passes to the killer with its 700 treasury untouched, and the port count goes with it.
  EXPECT_EQ(kShip, h_.universe().Port(2).Owner);
  EXPECT_EQ(700, h_.universe().Port(2).Treasury);
  EXPECT_EQ(1, Player(kShip).PortsOwned);
  const std::string news = News();
  EXPECT_TRUE(Has(news, "Dark Star shot back with 2 missiles at Star Lord!"));
  // The kill is logged once, under the ship's name, with no separate death line.
  EXPECT_EQ(1u, testing::Occurrences(news, "  -  Dark Star killed Star Lord"));
  EXPECT_FALSE(Has(news, "was killed"));
  ExpectConsistent();
}

TEST_F(MissileTest, AXannorGroupLeftAliveBringsTheirRevenge) {
  // The Xannor group (owner -1) is large enough that a single missile leaves most of its fighters
  // alive.
  Guard(10, 10000, -1);
  h_.random().Push(0.5);  // 2500 of 10000 destroyed; 4 missiles come back
  Launch(false, "10\r1\r");
  EXPECT_EQ(EndReason::kQuit, end_);
  ExpectInOrder(out_, {"Sector: 10 defended by The Xannor with 10000 fighters.", "The Missiles destroyed 2500 fighters!",
                       "The Xannor have launched 4 missiles at sector 9!",
                       "Sector: 10 defended by THEM with 7500 fighters.", "The missiles attacked Star Lord in 9 reducing",
                       "shields to 0 units and destroying 100 fighters!", "Your ship has been destroyed!"});
  // A kill by the Xannor is stored as -1 in KilledBy.
  EXPECT_EQ(-1, Player(kMe).KilledBy);
  EXPECT_EQ(7500, h_.universe().Sector(10).Fighters);
  EXPECT_EQ(1u, testing::Occurrences(News(), "  -  The Xannor killed Star Lord"));
  ExpectConsistent();
}

TEST_F(MissileTest, TheXannorStrikeAtRandomOnlyAtAVeryHighScore) {
  Change(kMe, [](PlayerRecord& p) {
    p.Shields = 5000;
    p.Score = 49000000;  // stored as a single: just below 50 million
  });
  Guard(10, 0, 0);
  h_.PlayAs(kMe);
  // Even a 0.995 draw starts no strike while the score is below the threshold.
  h_.random().Push(0.995);
  h_.Run([&] { DeductTurn(h_.game()); });
  EXPECT_FALSE(Has(h_.Output(), "Xannor"));

  // At exactly 50 million the same kind of draw does start a strike.
  Change(kMe, [](PlayerRecord& p) { p.Score = 50000000; });
  for (double d : {0.995, 0.5, 0.5, 0.28, 0.5}) h_.random().Push(d);  // strike; 4 missiles at sector 9
  h_.Run([&] { DeductTurn(h_.game()); });
  const std::string out = h_.Output();
  ExpectInOrder(out, {"The Xannor have launched 4 missiles at sector 9!", "The missiles attacked Star Lord in 9 reducing",
                      "shields to 4000 units and destroying 100 fighters!"});
  // The 4 missiles take 1000 shields, 250 each as in the fire-back test, plus all 100 fighters,
  // without a kill. Two DeductTurn calls cost two turns.
  EXPECT_EQ(4000, Player(kMe).Shields);
  EXPECT_EQ(0, Player(kMe).KilledBy);
  EXPECT_EQ(498, Player(kMe).TurnsLeft);
}

}  // namespace
}  // namespace kt
