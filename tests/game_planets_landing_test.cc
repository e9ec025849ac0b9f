// The L command: buying a planet, landing with permission, the dead
// owner's planet and the forced landing.

#include <gtest/gtest.h>

#include <string>

#include "game/planets/landing.h"
#include "gamedata/text_file.h"
#include "tests/planet_fixture.h"

namespace kt {
namespace {

using testing::ExpectInOrder;
using testing::Has;
using testing::kHome;
using testing::kLastPlanet;
using testing::kPilot;
using testing::kRival;

// Land plays as kPilot, queues the answers and runs kt::Land. It checks that Run returns an empty
// optional and that Land returned the expected Next, then hands back the whole output for text
// checks.
class LandingTest : public testing::PlanetFixture {
 protected:
  // Runs L with the answers; the menu, if reached, is left with L.
  std::string Land(const std::string& answers, Next expected = Next::kArrive) {
    h_.PlayAs(kPilot);
    h_.TypeAnswers(answers);
    // Starts at kMainPrompt, unlike the default kArrive, so a Land that never sets it fails the
    // check.
    Next next = Next::kMainPrompt;
    EXPECT_FALSE(h_.Run([&] { next = kt::Land(h_.game()); }).has_value()) << answers;
    EXPECT_EQ(expected, next) << answers;
    return h_.Output();
  }
};

TEST_F(LandingTest, BuyingANamedPlanet) {
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Credits = 1250; });  // 10 holds: exactly the price
  // The first name is declined with N and a second is typed; a bare Enter then takes the default
  // Y. Names are shown with runs of spaces collapsed and each word capitalised, so "new   world"
  // becomes "New World".
  std::string out = Land("Y\rnew   world\rN\rterra nova\r\r");
  ExpectInOrder(out, {"<Land/Create planet>", "There isn't a planet in this sector.", "Planets cost 1250 credits.",
                      "You have 1250 credits.", "Do you wish to buy a planet(Y/N) [N]? ",
                      "What do you want to name this planet? -=>", "\"New World\" Is this OK? (Y/n) [Y] ?",
                      "What do you want to name this planet? -=>", "\"Terra Nova\" Is this OK? (Y/n) [Y] ?",
                      "Planet \"Terra Nova\" created with Genesis Device!",
                      "To increase productivity on your new planet, [T]ransfer cargo to it."});
  EXPECT_EQ(0, Pilot().Credits);
  EXPECT_EQ(500, Pilot().TurnsLeft);  // no turn charged
  EXPECT_EQ(2, h_.universe().Sector(kHome).Planet);
  PlanetRecord p = PlanetAt(2);
  EXPECT_EQ("Terra Nova", p.Name);
  // NameLength counts the characters of "Terra Nova": 10.
  EXPECT_EQ(10, p.NameLength);
  EXPECT_EQ(Today(), p.UpdateDay);
  EXPECT_EQ(720, p.UpdateMinute);
  // A bought planet starts with production 1 and stock 10 in each of the three items.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(1, p.Production[static_cast<size_t>(c)]);
    EXPECT_EQ(10, p.Stock[static_cast<size_t>(c)]);
  }
  EXPECT_EQ(kPilot, p.Owner);
  EXPECT_EQ(1, p.GroundForces);
  EXPECT_EQ(10, p.Fighters);
  EXPECT_EQ(0, p.Missiles + p.Mines + p.Bank);
  auto news = ReadTextLines(kNewsFileName);
  ASSERT_TRUE(news.has_value());
  ASSERT_FALSE(news->empty());
  EXPECT_EQ("  -  Star Lord made a planet: Terra Nova", news->back());
  ExpectPlanetsConsistent();
}

TEST_F(LandingTest, PurchaseRefusalsChargeAndWriteNothing) {
  struct Case {
    const char* answers;
    double credits;
    bool others_taken;  // planets 2 and 3 belong to someone: only the Xannor record is free
    const char* shown;
  };
  // 1249 is one credit below the 1250 price, so nothing is asked. N or a bare Enter takes the
  // default N, and an empty name ends the purchase. "xannoron" and "the  wanderer", spaces
  // collapsed, are refused names.
  const Case cases[] = {
      {"", 1249, false, "You're too poor to buy one."},
      {"N\r", 5000, false, "Do you wish to buy a planet(Y/N) [N]? "},
      {"\r", 5000, false, "Do you wish to buy a planet(Y/N) [N]? "},
      {"Y\r\r", 5000, false, "What do you want to name this planet? -=>"},
      {"Y\rxannoron\r", 5000, false, "I Don't think so!"},
      {"Y\rthe  wanderer\r", 5000, false, "I Don't think so!"},
      {"Y\r", 5000, true, "I'm sorry, but all planets are taken."},
  };
  for (const Case& c : cases) {
    ChangePlayer(kPilot, [&](PlayerRecord& p) { p.Credits = c.credits; });
    for (int n = 2; n <= 3; ++n) {
      // Before each case, planets 2 and 3 are either cleared or given to kRival with 5 ground
      // forces.
      PutPlanet(n, c.others_taken ? Planet("Taken", kRival, 5) : PlanetRecord{}, 0);
    }
    std::string out = Land(c.answers);
    EXPECT_TRUE(Has(out, c.shown)) << c.answers << "\n" << out;
    if (c.others_taken) {
      EXPECT_TRUE(Has(out, "One has to be destroyed before you can buy a planet."));
      EXPECT_FALSE(Has(out, "You can't re-name this planet!"));
    }
    EXPECT_FALSE(Has(out, "created with Genesis Device!")) << c.answers;
    EXPECT_EQ(c.credits, Pilot().Credits) << c.answers;
    EXPECT_EQ(0, h_.universe().Sector(kHome).Planet) << c.answers;
    // Planet 2 is taken only in the case that gave it away, and the last record stays free in
    // every case.
    EXPECT_EQ(c.others_taken, !PlanetAt(2).IsFree()) << c.answers;
    EXPECT_TRUE(PlanetAt(kLastPlanet).IsFree()) << c.answers;
  }
}

// The pilot and player 4 both join team 7, so player 4's planet counts as a team mate's.
TEST_F(LandingTest, PermissionToLand) {
  ChangePlayer(kPilot, [](PlayerRecord& p) { p.Team = 7; });
  ChangePlayer(4, [](PlayerRecord& p) {
    p.Alias = "Mate";
    p.NameLength = 4;
    p.Team = 7;
  });
  struct Case {
    int owner;
    double forces;
    bool allowed;
  };
  // Only the last two cases are refused: a defended planet that is neither the pilot's nor a team
  // mate's.
  const Case cases[] = {
      {kPilot, 50, true},  // his own
      {4, 50, true},       // a team mate's
      {0, 0, true},        // nobody's
      {kRival, 0, true},   // undefended
      {kRival, 50, false},
      {0, 50, false},      // nobody's but defended, as the Xannor planet is
  };
  for (const Case& c : cases) {
    PutPlanet(2, Planet("Terra", c.owner, c.forces), kHome);
    // With no forces aboard, the sensors read "You have 0" and no forced landing is offered.
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.GroundForces = 0; });
    std::string out = Land("L\r");
    EXPECT_TRUE(Has(out, "Landing...")) << c.owner;
    EXPECT_EQ(c.allowed, Has(out, "Planet command (?=help) [A] ?")) << c.owner << "\n" << out;
    EXPECT_EQ(!c.allowed, Has(out, "This is space traffic control at planet Terra")) << c.owner;
    EXPECT_EQ(!c.allowed, Has(out, "Permission to land is DENIED!")) << c.owner;
    EXPECT_EQ(!c.allowed, Has(out, "Sensors report ground forces of 50 units. You have 0.")) << c.owner;
    EXPECT_FALSE(Has(out, "Do you wish to try to force a landing?")) << c.owner;
    // Landing, whether allowed or refused, leaves the owner as it was.
    EXPECT_EQ(c.owner, PlanetAt(2).Owner);
  }
}

TEST_F(LandingTest, ADeadOwnersPlanetGetsANewGovernor) {
  // Player 4 has killed kRival, so kRival's planet passes to the pilot on landing.
  ChangePlayer(kRival, [](PlayerRecord& p) { p.KilledBy = 4; });
  PutPlanet(2, Planet("Terra", kRival, 100.7), kHome);
  // The queued draws settle the reduction; the text shows the 100.7 units as 100.
  h_.random().Push(0.5);
  h_.random().Push(0.3);
  std::string out = Land("L\r");
  ExpectInOrder(out, {"This planet's owner is dead. Hail to the new planetary governor!!",
                      "Due to the unrest caused by the death of the old governor, the ",
                      "ground forces have been reduced to 15 from 100!", "Planet: Terra"});
  EXPECT_EQ(kPilot, PlanetAt(2).Owner);
  EXPECT_EQ(15, PlanetAt(2).GroundForces);
}

TEST_F(LandingTest, ForcedLandingWonAndLost) {
  struct Case {
    double defenders, on_board, sent;
    std::vector<double> draws;
    std::vector<std::string> lines;
    bool captured;
    double planet_forces_after, ship_forces_after;
  };
  // First case: 15 of the 20 aboard are sent and 5 stay, then the 14 survivors land and guard the
  // planet. Second case: all 5 are sent and lost, and the planet keeps its 10.
  const Case cases[] = {
      // One defender's round (0.3 <= 0.4), then one attacker's round.
      {10, 20, 15, {0.3, 0.4, 0.9, 0.1, 0.2, 0.99},
       {"Forces engaging!", "Ground forces remaining: 4!", "Your forces remaining  : 14!",
        "Ground forces remaining: 0!", "Planetary defenses destroyed!", "You've captured the planet!"},
       true, 14, 5},
      {10, 5, 5, {0.9, 0.99},
       {"Forces engaging!", "Your forces remaining  : 0!", "Attack failed!"}, false, 10, 0},
  };
  for (const Case& c : cases) {
    PutPlanet(2, Planet("Terra", kRival, c.defenders), kHome);
    ChangePlayer(kPilot, [&](PlayerRecord& p) { p.GroundForces = c.on_board; });
    for (double d : c.draws) h_.random().Push(d);
    std::string out = Land("Y\r" + NumberText(c.sent) + "\rL\r");
    // NumberText is joined to "of" and "have" without a space, so it must carry the blank before
    // the number.
    ExpectInOrder(out, {"Sensors report ground forces of" + NumberText(c.defenders) + " units. You have" +
                            NumberText(c.on_board) + ".",
                        "Do you wish to try to force a landing? [y/N] ",
                        "Use how many ground forces? You have" + NumberText(c.on_board) + ". [0] "});
    ExpectInOrder(out, c.lines);
    EXPECT_EQ(c.captured, Has(out, "Planet command (?=help) [A] ?"));
    EXPECT_EQ(c.captured ? kPilot : kRival, PlanetAt(2).Owner);
    // Floored so that a fractional remainder still compares with a whole number.
    EXPECT_EQ(c.planet_forces_after, std::floor(PlanetAt(2).GroundForces));
    EXPECT_EQ(c.ship_forces_after, Pilot().GroundForces);
  }
}

TEST_F(LandingTest, AssaultAnswersOutOfRangeGoBackToTheSector) {
  // Declined, zero, empty, more than the 20 aboard, negative, non-numeric and oversized answers
  // all give no battle, and both sides keep their forces.
  for (const char* answers : {"N\r", "\r", "Y\r0\r", "Y\r\r", "Y\r21\r", "Y\r-3\r", "Y\rALL\r", "Y\r99999999999\r",
                              "Y\r1E30\r"}) {
    PutPlanet(2, Planet("Terra", kRival, 10), kHome);
    ChangePlayer(kPilot, [](PlayerRecord& p) { p.GroundForces = 20; });
    std::string out = Land(answers);
    EXPECT_FALSE(Has(out, "Forces engaging!")) << answers;
    EXPECT_EQ(20, Pilot().GroundForces) << answers;
    EXPECT_EQ(10, PlanetAt(2).GroundForces) << answers;
  }
}

TEST_F(LandingTest, TheConsistencyCheckSeesMisplacedPlanets) {
  // Planet 2 sits in sector 4 while sector 6 also names it. Sector 7 names planet 3, which is
  // free, and sector 8 names 9, past the last planet.
  PutPlanet(2, Planet("Terra", kPilot, 1), 4);
  SetSectorPlanet(6, 2);
  SetSectorPlanet(7, 3);  // free
  SetSectorPlanet(8, 9);  // beyond the last planet
  auto faults = testing::UniverseInconsistencies(h_.universe().file(), h_.universe().config());
  const std::vector<std::string> expected = {"sector 7 names free planet 3", "planet 2 is in sectors 4 and 6",
                                             "sector 8 names planet 9"};
  for (const std::string& what : expected) {
    bool found = false;
    // Faults match by substring, so a message may carry more text than the expected phrase.
    for (const std::string& f : faults) found = found || Has(f, what);
    EXPECT_TRUE(found) << what;
  }
}

}  // namespace
}  // namespace kt
