// The ship's computer's reports: the port report and its visibility rule,
// the complete port report's range, filter and fixed columns, the fighter
// and planet finders, and the rankings.

#include <gtest/gtest.h>

#include "game/computer/computer.h"
#include "game/computer/computer_reports.h"
#include "gamedata/fields.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Has;

class ReportTest : public ::testing::Test {
 protected:
  // 600 sectors give the port report its valid range of 1 - 600.
  ReportTest() : h_(testing::UniverseSize{.players = 5, .sectors = 600, .ports = 8, .planets = 3}) {}
  void SetUp() override {
    h_.universe().AddPlayer(2, "Star Lord", 1);
    h_.universe().AddPlayer(3, "Nova", 1);
    h_.universe().AddPlayer(4, "Orion", 1);
    // Players 2 and 3 form team Aces, while player 4 has no team; the visibility cases rely on
    // both.
    TeamRecord team;
    team.Name = "Aces";
    team.NameLength = 4;
    team.Captain = 2;
    team.Members = {2, 3, 0, 0};
    h_.universe().PutTeam(1, team);
    for (int r : {2, 3}) {
      PlayerRecord p = h_.universe().Player(r);
      p.Team = 1;
      h_.universe().PutPlayer(r, p);
    }
    h_.universe().AddPort(1, 1, "Earth", 1);
    AddPort(2, 50, "Outside", {-1, -1, -1}, {1, 1, 1}, 0);
    AddPort(3, 100, "Alpha Centauri Station", {-50, 20, 30}, {1234.4, 12345678, 500}, 2);
    AddPort(4, 200, "Beta", {-5, -5, -5}, {10, 20, 30}, 3);
    AddPort(5, 300, "Mates Guard", {-5, -5, -5}, {1, 1, 1}, 0);
    AddPort(6, 400, "Xannor Guard", {-5, -5, -5}, {1, 1, 1}, 0);
    AddPort(7, 500, "Gamma", {10, -5, 0}, {7, 8, 9}, 0);
    AddPort(8, 501, "Beyond", {-1, -1, -1}, {1, 1, 1}, 0);
    // Fighters guard 200 for player 2, 300 for his team mate 3, 400 for owner -1 and 50 for player
    // 4; sector 100 has none.
    Guard(200, 2, 40);
    Guard(300, 3, 5);
    Guard(400, -1, 5);
    Guard(50, 4, 5);
  }
  // A port stamped as refreshed a minute ago, so that the refresh adds next to nothing.
  void AddPort(int p, int s, const std::string& name, std::array<double, 3> status, std::array<double, 3> units,
               int owner) {
    h_.universe().AddPort(p, s, name, 1);
    PortRecord port = h_.universe().Port(p);
    port.TradeStatus = status;
    port.Units = units;
    port.Production = {1, 1, 1};
    port.Owner = owner;
    port.RefreshDay = h_.game().call.Today;
    port.RefreshMinute = 12 * 60 - 1;
    h_.universe().PutPort(p, port);
  }
  void Guard(int s, int owner, double fighters) {
    SectorRecord sector = h_.universe().Sector(s);
    sector.Fighters = fighters;
    sector.FighterOwner = owner;
    h_.universe().PutSector(s, sector);
  }
  std::string Computer(int player, const std::string& answers) {
    h_.PlayAs(player);
    // The trailing 1 exits the computer, so the run must return rather than end the session.
    h_.TypeAnswers(answers + "1\r");
    EXPECT_FALSE(h_.Run([&] { kt::Computer(h_.game()); }).has_value()) << answers;
    return h_.Output();
  }
  GameHarness h_;
};

TEST_F(ReportTest, PortReportFollowsTheVisibilityRule) {
  struct Case {
    int player;
    int sector;
    bool shown;
  };
  const Case cases[] = {
      {2, 100, true},   // no fighters
      {2, 200, true},   // his own
      {2, 300, true},   // a team mate's
      {2, 400, false},  // the Xannor's
      {2, 50, false},   // another player's
      {4, 200, false},  // no team: only his own count
      {4, 50, true},
      {2, 7, false},    // no port
  };
  for (const Case& c : cases) {
    std::string out = Computer(c.player, "2\r" + std::to_string(c.sector) + "\r");
    EXPECT_EQ(c.shown, Has(out, "Commerce report for ")) << c.player << " " << c.sector;
    EXPECT_EQ(!c.shown, Has(out, "No information available.")) << c.player << " " << c.sector;
  }
  // 0 and 601 are refused with the range message and asked again; 1 then shows Earth.
  std::string out = Computer(2, "2\r0\r601\r1\r");
  EXPECT_TRUE(Has(out, "Invalid sector number! Range is 1 - 600"));
  EXPECT_TRUE(Has(out, "Commerce report for Earth"));
}

TEST_F(ReportTest, CompletePortReportListsTheRangeInFixedColumns) {
  // Empty filter, then start 500 and end 100: the reversed range is still listed in ascending
  // order, from 100 to 500.
  std::string out = Computer(2, "7\r\r500\r100\r");
  // Names are cut to 15 characters, a status below 0 shows B and 0 or above shows S, and 1234.4
  // units show as 1234. Owned reads Yours, Yes for another player and No for none.
  EXPECT_TRUE(Has(out, "Port Reports...\n\r"
                       " #   Port Name          Ore      Organics    Equip    Owned\n\r"
                       "---- --------------- ---------  ---------  --------- -------\n\r"
                       " 100 Alpha Centauri  B    1234  S %12345678  S     500  Yours  \r\n"
                       " 200 Beta            B      10  B      20  B      30  Yes    \r\n"
                       " 500 Gamma           S       7  B       8  S       9  No     \r\n"))
      << out;
  // Mates Guard is in range but left out, unlike in the single port report, and so is the Xannor's
  // port. Outside, Beyond and Earth lie outside 100 - 500.
  for (const char* hidden : {"Outside", "Mates Guard", "Xannor Guard", "Beyond", "Earth"})
    EXPECT_FALSE(Has(out, hidden)) << hidden;

  // Ports buying ore: Gamma sells it. The whole universe when no range is given.
  out = Computer(2, "7\r1\r\r\r");
  EXPECT_TRUE(Has(out, " 100 Alpha Centauri"));
  EXPECT_TRUE(Has(out, " 200 Beta"));
  EXPECT_TRUE(Has(out, " 501 Beyond"));
  EXPECT_FALSE(Has(out, "Gamma"));
  EXPECT_FALSE(Has(out, "Earth"));

  // Each of these filter answers ends the report before the start sector is asked.
  for (const char* refused : {"4", "-1", "0", "X"}) {
    out = Computer(2, std::string("7\r") + refused + "\r");
    EXPECT_FALSE(Has(out, "Start at what Sector?")) << refused;
  }
}

TEST_F(ReportTest, FighterFinderListsTheOwnFighters) {
  // Player 2 sees only his own 40 fighters at 200, not his team mate's at 300. Player 3 sees only
  // 300, and player 5 owns none.
  std::string out = Computer(2, "11\r");
  EXPECT_TRUE(Has(out, "Searching;\r\n\r\n Sector   Amount\r\n--------*--------\r\n 200      40\r\n\r\n")) << out;
  out = Computer(3, "11\r");
  EXPECT_TRUE(Has(out, "--------*--------\r\n 300      5\r\n\r\n")) << out;
  out = Computer(5, "11\r");
  EXPECT_TRUE(Has(out, "Searching; NONE found!\r\n"));
}

TEST_F(ReportTest, PlanetFinderListsTheOwnPlanets) {
  SectorRecord sector = h_.universe().Sector(150);
  sector.Planet = 2;
  h_.universe().PutSector(150, sector);
  // The planet is edited through its raw record: read, decoded, changed, encoded back and written.
  const int rec = h_.universe().config().PlanetRecord(2);
  Record r = h_.universe().file().ReadRecord(rec);
  PlanetRecord planet = DecodePlanet(r);
  planet.Name = "Home";
  planet.NameLength = 4;
  planet.Owner = 2;
  EncodePlanet(planet, r);
  h_.universe().file().WriteRecord(rec, r);

  std::string out = Computer(2, "13\r");
  // The name is followed by 37 spaces of padding before the sector column.
  EXPECT_TRUE(Has(out, "\r\nScanning...\r\n\r\nPlanet: Home" + std::string(37, ' ') + " Sector: 150\r\n"));
  EXPECT_FALSE(Has(out, "None found!"));
  // Player 3 is on the owner's team yet finds nothing, so only the player's own planets are
  // listed.
  out = Computer(3, "13\r");
  EXPECT_TRUE(Has(out, "Scanning...\r\n\r\nNone found!\r\n"));
}

TEST_F(ReportTest, RankingsShowTheOldOrTheUpdatedScoreboard) {
  h_.dir().Write("KTSCORE.ASC", "An old board\r\n");
  // O shows the stored board as it is, without building rankings.
  std::string out = Computer(2, "4\rO\r");
  EXPECT_TRUE(Has(out, "An old board"));
  EXPECT_FALSE(Has(out, "P l a y e r  R a n k i n g s"));

  out = Computer(2, "4\r\r\r");  // the bulletin pauses at the more-prompt once
  EXPECT_TRUE(Has(out, "P l a y e r  R a n k i n g s....\r\n"));
  EXPECT_TRUE(Has(out, "K o r v e x   T r a d e r   S c o r e b o a r d"));
  EXPECT_TRUE(Has(out, "Star Lord"));
  EXPECT_FALSE(Has(out, "An old board"));
  // Updating rewrites the file with the new board and gives player 2 a nonzero score.
  EXPECT_TRUE(Has(h_.dir().Slurp("KTSCORE.ASC"), "Star Lord"));
  EXPECT_NE(0, h_.universe().Player(2).Score);
}

}  // namespace
}  // namespace kt
