// Teams end to end through the main prompt's T command: several callers in
// turn on the same data files, and the team menu's rules one by one.

#include <gtest/gtest.h>

#include "game/main_loop.h"
#include "game/play/sector_display.h"
#include "game/teams/team_menu.h"
#include "game/teams/teams.h"
#include "gamedata/text.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Has;
using testing::Occurrences;

// The text with its carriage returns dropped, whichever order the line ends use.
std::string Unix(std::string text) {
  // Every '\r' is removed, so expected text written with plain "\n" matches however the game ended
  // its lines.
  std::erase(text, '\r');
  return text;
}

// Players sit at records 2 to 6 and are named in the order of the names array: 2 is Star Lord, 3
// Nova, 4 Orion, 5 Vega, 6 Rigel. Every test refers to them by these record numbers.
class TeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"Star Lord", "Nova", "Orion", "Vega", "Rigel"};
    for (int r = 2; r <= 6; ++r) h_.universe().AddPlayer(r, names[r - 2], 3);
    h_.universe().Link(3, {4});
  }
  // One call of `player` from his arrival until the typed answers run out.
  std::string Call(int player, const std::string& answers) {
    // The harness ends the run with kInactivity once the typed answers are used up. For these
    // calls that is the normal way to end, so any other end fails the EXPECT.
    h_.PlayAs(player);
    h_.TypeAnswers(answers);
    std::optional<EndReason> end = h_.Run([&] { RunMainLoop(h_.game(), Next::kArrive); });
    EXPECT_EQ(EndReason::kInactivity, end);
    return h_.Output();
  }
  // The team menu alone; true when the player left it with choice 1.
  bool Menu(int player, const std::string& answers, std::string& out) {
    h_.PlayAs(player);
    h_.TypeAnswers(answers);
    std::optional<EndReason> end = h_.Run([&] { TeamMenu(h_.game()); });
    out = h_.Output();
    return !end.has_value();
  }
  // Team 1 "The Aces" led by `captain` with the given members.
  void MakeTeam(int captain, std::array<double, 4> members, const std::string& password = "ABCD") {
    TeamRecord t;
    t.Name = "The Aces";
    t.NameLength = 8;
    t.Captain = captain;
    t.Members = members;
    t.Password = password;
    h_.universe().PutTeam(1, t);
    // A 0 marks an empty place in Members, so it has no player record to update.
    for (double m : members) {
      if (m == 0) continue;
      PlayerRecord p = h_.universe().Player(static_cast<int>(m));
      p.Team = 1;
      h_.universe().PutPlayer(static_cast<int>(m), p);
    }
  }
  GameHarness h_;
};

TEST_F(TeamTest, TeamLifeFromCreationToTheLastMemberQuitting) {
  std::string out = Call(2, "T\r2\rthe  aces\rabc\rabcd\r1\rI\r");
  EXPECT_TRUE(Has(out, "Entering a New Team..."));
  EXPECT_TRUE(Has(out, "Password MUST be 4 characters!"));
  EXPECT_TRUE(Has(out, "REMEMBER YOUR TEAM PASSWORD SO OTHERS CAN JOIN! -+> ABCD"));
  EXPECT_TRUE(Has(out, "Team number [ 1 ] [The Aces] CREATED!"));
  EXPECT_TRUE(Has(out, "Team     : 1, The Aces"));
  EXPECT_TRUE(Has(out, "You are the Captain of Team 1!"));
  EXPECT_TRUE(Has(out, "7) Banish a Team Member"));
  TeamRecord team = h_.universe().Team(1);
  EXPECT_EQ("The Aces", team.Name);
  EXPECT_EQ(8, team.NameLength);
  EXPECT_EQ(2, team.Captain);
  EXPECT_EQ((std::array<double, 4>{2, 0, 0, 0}), team.Members);
  EXPECT_EQ("ABCD", team.Password);
  EXPECT_EQ(1, h_.universe().Player(2).Team);
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), "Star Lord Created Team 1 -=- The Aces\r\n"));

  // A second caller is refused with a wrong password, then joins.
  out = Call(3, "T\r3\r1\rWRNG\r3\r1.9\rabcd\r1\rI\r");
  // The second try types 1.9 as the team number and still joins team 1, so only the whole part of
  // the number is used.
  EXPECT_TRUE(Has(out, " 1] The Aces"));
  EXPECT_TRUE(Has(out, "Team # 1 the The Aces"));
  EXPECT_TRUE(Has(out, "Invalid Password entered!"));
  EXPECT_TRUE(Has(out, "Your Team info has been recorded!  Have fun!"));
  EXPECT_TRUE(Has(out, "Your Team Captain is: Star Lord!"));
  EXPECT_FALSE(Has(out, "7) Banish a Team Member"));
  EXPECT_EQ((std::array<double, 4>{2, 3, 0, 0}), h_.universe().Team(1).Members);
  EXPECT_EQ(1, h_.universe().Player(3).Team);
  EXPECT_TRUE(Has(h_.dir().Slurp("ktmesg.dat"), "Nova Joined Team 1\r\n"));

  // Orion and Vega take the next empty places in order, which fills all four.
  Call(4, "T\r3\r1\rABCD\r1\r");
  Call(5, "T\r3\r1\rABCD\r1\r");
  EXPECT_EQ((std::array<double, 4>{2, 3, 4, 5}), h_.universe().Team(1).Members);

  // A fifth is refused before the password is asked.
  out = Call(6, "T\r3\r1\rABCD\r1\r");
  // Rigel is turned away before any password prompt, and his Team stays 0.
  EXPECT_TRUE(Has(out, "The Team you picked is full!!"));
  EXPECT_FALSE(Has(out, "Please enter Password to Join Team? "));
  EXPECT_EQ(0, h_.universe().Player(6).Team);

  // The captain passes over Nova and banishes Orion.
  out = Call(2, "T\r7\rN\rY\r1\r");
  // The captain answers N for Nova and Y for Orion. Orion's place is zeroed where it stands rather
  // than closed up, giving {2, 3, 0, 5}, and his Team goes back to 0.
  EXPECT_TRUE(Has(out, "Banish Nova (Y/[N])? "));
  EXPECT_TRUE(Has(out, "Banish Orion (Y/[N])? "));
  EXPECT_FALSE(Has(out, "Banish Star Lord"));
  EXPECT_TRUE(Has(out, "Done. Now change your Team Password!"));
  EXPECT_EQ((std::array<double, 4>{2, 3, 0, 5}), h_.universe().Team(1).Members);
  EXPECT_EQ(0, h_.universe().Player(4).Team);

  // The sector display names the team of the fighters' owner.
  SectorRecord s = h_.universe().Sector(4);
  // The fighters in sector 4 belong to Star Lord, so the display looks up his team and shows its
  // number and name.
  s.Fighters = 10;
  s.FighterOwner = 2;
  h_.universe().PutSector(4, s);
  out = Call(3, "S\r");
  EXPECT_TRUE(Has(out, "Fighters in sector: 10 (Belong to Star Lord Team [1] [The Aces])"));

  // Members quit; the last one leaves the team dead, its name kept.
  Call(3, "T\r4\rY\r1\r");
  // Vega first answers N to the quit question, which keeps him in the team, then asks again and
  // answers Y. Only the captain remains, and he stays captain.
  out = Call(5, "T\r4\rN\r4\rY\r1\r");
  EXPECT_TRUE(Has(out, "You have been removed from Team play"));
  team = h_.universe().Team(1);
  EXPECT_EQ((std::array<double, 4>{2, 0, 0, 0}), team.Members);
  EXPECT_EQ(2, team.Captain);
  // When the last member leaves, the team is free: captain 0 and a four-space password. The name
  // is kept, though.
  Call(2, "T\r4\rY\r1\r");
  team = h_.universe().Team(1);
  EXPECT_TRUE(team.IsFree());
  EXPECT_EQ(0, team.Captain);
  EXPECT_EQ("    ", team.Password);
  EXPECT_EQ("The Aces", team.Name);
  EXPECT_EQ(0, h_.universe().Player(2).Team);

  // The dead number is the first offered to the next creator.
  out = Call(6, "T\r3\r\r2\rLone Wolves\rWOLF\r1\r");
  EXPECT_FALSE(Has(out, " 1] The Aces"));
  EXPECT_TRUE(Has(out, "Team number [ 1 ] [Lone Wolves] CREATED!"));
  EXPECT_EQ((std::array<double, 4>{6, 0, 0, 0}), h_.universe().Team(1).Members);
}

// Each case types one choice and then 1, so the menu must always end through choice 1. "Team
// Command? " must appear exactly twice, and "Invalid Choice!" must appear only for the cases
// marked refused.
TEST_F(TeamTest, MenuChoiceRules) {
  MakeTeam(2, {2, 3, 0, 0});
  struct Case {
    int player;
    const char* answer;
    bool refused;
  };
  // Player 3 is a member, player 4 belongs to no team, and player 2 is the captain.
  const Case cases[] = {
      {3, "7", true},    {3, "8", true},  {3, "9", true},   {3, "2", true},   {3, "3", true},
      {3, "11", true},   {3, "0", true},  {3, "abc", true}, {3, "01", false}, {4, "4", true},
      {4, "10", true},   {4, "2.5", false}, {2, "10", false}, {2, "9.5", false}, {2, "-1", true},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(Menu(c.player, std::string(c.answer) + "\r1\r", out)) << c.answer;
    EXPECT_EQ(c.refused, Has(out, "Invalid Choice!")) << c.player << " " << c.answer;
    EXPECT_EQ(2u, Occurrences(out, "Team Command? ")) << c.player << " " << c.answer;
  }
  // After all fifteen cases the team is unchanged, so none of the accepted choices altered team 1.
  EXPECT_EQ(2, h_.universe().Team(1).Captain);  // nothing was changed
  EXPECT_EQ((std::array<double, 4>{2, 3, 0, 0}), h_.universe().Team(1).Members);
}

TEST_F(TeamTest, MembersWithoutAValidCaptainArePromoted) {
  // Player 4 is free, player 5 leads another team, player 6 is in no team.
  h_.universe().PutPlayer(4, PlayerRecord{});
  PlayerRecord other = h_.universe().Player(5);
  other.Team = 2;
  h_.universe().PutPlayer(5, other);
  // Each captain value tried here is one the game does not accept as a captain: 0, a free record,
  // the leader of team 2, a player outside the team, and 60. Nova is promoted each time. MakeTeam
  // resets the captain before every round.
  for (int captain : {0, 4, 5, 6, 60}) {
    MakeTeam(captain, {2, 3, 0, 0});
    h_.PlayAs(3);
    h_.Run([&] { ShowShipInfo(h_.game()); });
    std::string out = h_.Output();
    EXPECT_TRUE(Has(out, "Team     : 1, The Aces")) << captain;
    EXPECT_TRUE(Has(out, "Your team has no captain! You've been promoted to Captain!")) << captain;
    EXPECT_TRUE(Has(out, "Congratulations Captain! See Team Menu for your new options!")) << captain;
    EXPECT_EQ(3, h_.universe().Team(1).Captain) << captain;
  }
  // The new captain is recognised and the others see him.
  h_.PlayAs(3);
  h_.Run([&] { ShowShipInfo(h_.game()); });
  EXPECT_TRUE(Has(h_.Output(), "You are the Captain of Team 1!"));
  h_.PlayAs(2);
  h_.Run([&] { ShowShipInfo(h_.game()); });
  EXPECT_TRUE(Has(h_.Output(), "Your Team Captain is: Nova!"));
  h_.PlayAs(6);
  h_.Run([&] { ShowShipInfo(h_.game()); });
  EXPECT_TRUE(Has(h_.Output(), "You do not belong to a team."));
}

TEST_F(TeamTest, ATeamNumberOutsideTheFiftyPromotesNobodyAndWritesNothing) {
  // "Teams" -1 and -4 would be the records of players 5 and 2.
  const int last = h_.universe().config().LastPlayerRecord();
  for (int team : {-1, -4}) {
    PlayerRecord nova = h_.universe().Player(3);
    nova.Team = team;
    h_.universe().PutPlayer(3, nova);
    // The record at last + team is copied before the call, so the check below can show that
    // nothing was written there.
    const Record before = h_.universe().file().ReadRecord(last + team);
    std::string out;
    // Choice 7 is refused because no captain's choices are offered. Choice 4 with Y then removes
    // Nova from team play all the same.
    EXPECT_TRUE(Menu(3, "7\r4\rY\r1\r", out)) << team;
    // The team number is shown in NumberText's format, followed by an empty name.
    EXPECT_TRUE(Has(out, "Team     :" + NumberText(team) + ", \r\n")) << team;
    EXPECT_FALSE(Has(out, "promoted")) << team;
    EXPECT_TRUE(Has(out, "Invalid Choice!")) << team;  // no captain's choices
    EXPECT_TRUE(Has(out, "You have been removed from Team play")) << team;
    EXPECT_TRUE(before.bytes == h_.universe().file().ReadRecord(last + team).bytes) << team;
    EXPECT_EQ(0, h_.universe().Player(3).Team) << team;
  }
}

TEST_F(TeamTest, CreateTakesTheFirstDeadNumberAndRefusesShortNames) {
  // Team 1 is live with a captain, team 2 is live with a member but no captain, and team 3 has no
  // members and so counts as dead.
  MakeTeam(2, {2, 0, 0, 0});
  TeamRecord second;
  second.Name = "Old Guard";
  second.NameLength = 9;
  second.Members = {6, 0, 0, 0};
  h_.universe().PutTeam(2, second);
  TeamRecord dead;
  dead.Name = "Gone";
  dead.NameLength = 4;
  h_.universe().PutTeam(3, dead);

  std::string out;
  // "ab" is refused as too short, and team 3 and Nova's Team stay as they were.
  Menu(3, "2\rab\r1\r", out);
  EXPECT_TRUE(Has(out, "Team names MUST more than 2 letters!"));
  EXPECT_EQ("Gone", h_.universe().Team(3).Name);
  EXPECT_EQ(0, h_.universe().Player(3).Team);

  std::string long_name(50, 'x');
  // The 50-letter name is cut to 41 characters with the first letter capitalised. The lower-case
  // password is upper-cased. The team takes number 3, the first dead number after the two live
  // ones.
  Menu(3, "2\r" + long_name + "\rq1w2\r1\r", out);
  TeamRecord t = h_.universe().Team(3);
  EXPECT_EQ("X" + std::string(40, 'x'), t.Name);
  EXPECT_EQ(41, t.NameLength);
  EXPECT_EQ("Q1W2", t.Password);
  EXPECT_EQ(3, t.Captain);
  EXPECT_EQ(3, h_.universe().Player(3).Team);
}

TEST(TeamNumbers, NoTeamIsCreatedWhenAllFiftyAreTaken) {
  GameHarness h(testing::UniverseSize{.players = 5, .sectors = 60});
  h.universe().AddPlayer(2, "Star Lord", 3);
  h.universe().AddPlayer(3, "Nova", 3);
  // All 50 team numbers get a member, so creation must stop before asking for a name. Star Lord's
  // Team stays 0 and team 1 keeps its member.
  for (int t = 1; t <= 50; ++t) {
    TeamRecord team;
    team.Members = {3, 0, 0, 0};
    h.universe().PutTeam(t, team);
  }
  h.PlayAs(2);
  h.TypeAnswers("2\rNew Team\rABCD\r1\r");
  h.Run([&] { TeamMenu(h.game()); });
  std::string out = h.Output();
  EXPECT_TRUE(Has(out, "All 50 Teams are taken! Join one instead."));
  EXPECT_FALSE(Has(out, "Pick a name for your Team"));
  EXPECT_EQ(0, h.universe().Player(2).Team);
  EXPECT_EQ((std::array<double, 4>{3, 0, 0, 0}), h.universe().Team(1).Members);
}

TEST_F(TeamTest, JoinRefusalsAndWholeTeamNumbers) {
  MakeTeam(2, {2, 0, 0, 0});
  TeamRecord second;
  second.Name = "Old Guard";
  second.NameLength = 9;
  second.Members = {0, 0, 6, 0};
  second.Password = "PASS";
  h_.universe().PutTeam(2, second);
  std::string out;
  // Team 5 has no members and 51 lies beyond the 50 teams, and both are reported dead. For -3
  // neither message is shown. No case ever asks for a password.
  for (const char* number : {"5", "51", "-3"}) {
    Menu(3, std::string("3\r") + number + "\r1\r", out);
    EXPECT_EQ(std::string(number) != "-3", Has(out, "That team is dead!")) << number;
    EXPECT_FALSE(Has(out, "Please enter Password")) << number;
  }
  // 2.7 picks team 2, and the lower-case "pass" matches PASS. Nova fills the first empty place, so
  // Members becomes {3, 0, 6, 0}.
  Menu(3, "3\r2.7\rpass\r1\r", out);
  EXPECT_TRUE(Has(out, " 1] The Aces"));
  EXPECT_TRUE(Has(out, " 2] Old Guard"));
  EXPECT_EQ(2, h_.universe().Player(3).Team);
  EXPECT_EQ((std::array<double, 4>{3, 0, 6, 0}), h_.universe().Team(2).Members);
}

TEST_F(TeamTest, SearchListsMatesWithTheirDefencesAndPlanets) {
  MakeTeam(2, {2, 3, 0, 0});
  PlayerRecord nova = h_.universe().Player(3);
  nova.Sector = 5;
  h_.universe().PutPlayer(3, nova);
  // Nova's fighters in sectors 4 and 9 must be listed. Star Lord's own fighters in sector 6 must
  // not, because the search lists only the other members.
  for (int s : {4, 9}) {
    SectorRecord sector = h_.universe().Sector(s);
    sector.Fighters = 7;
    sector.FighterOwner = 3;
    h_.universe().PutSector(s, sector);
  }
  SectorRecord mine = h_.universe().Sector(6);
  mine.Fighters = 5;
  mine.FighterOwner = 2;
  h_.universe().PutSector(6, mine);
  SectorRecord with_planet = h_.universe().Sector(7);
  with_planet.Planet = 2;
  h_.universe().PutSector(7, with_planet);
  // The planet record is read, decoded, changed and encoded back into the same Record before
  // writing, so fields not set here keep their values.
  Record r = h_.universe().file().ReadRecord(h_.universe().config().PlanetRecord(2));
  PlanetRecord planet = DecodePlanet(r);
  planet.Name = "Xeno";
  planet.NameLength = 4;
  planet.Owner = 3;
  EncodePlanet(planet, r);
  h_.universe().file().WriteRecord(h_.universe().config().PlanetRecord(2), r);

  std::string out;
  Menu(2, "5\r1\r", out);
  EXPECT_TRUE(Has(out, "Locating Team Members, Planets & Defenses."));
  EXPECT_TRUE(Has(Unix(out), "Name                                     Sector\n"
                             "====================                     ======\n"
                             "Nova                                      5\n"
                             "Defending; 4 9\n"
                             "Planets; 7\n"));
  EXPECT_FALSE(Has(out, "Star Lord  "));
  EXPECT_FALSE(Has(out, "None Found"));

  // Once Nova has left the team, the captain has no mates, and the search reports None Found.
  nova.Team = 0;
  h_.universe().PutPlayer(3, nova);
  Menu(2, "5\r1\r", out);
  EXPECT_TRUE(Has(out, "None Found"));
}

TEST_F(TeamTest, FightersJoinAnyDefenceForceAndKeepItsOwner) {
  MakeTeam(2, {2, 0, 0, 0});
  std::string out;
  Menu(2, "6\r1\r", out);
  EXPECT_TRUE(Has(out, "There IS no defense force here!"));

  SectorRecord s = h_.universe().Sector(3);
  s.Fighters = 100;
  // The force belongs to owner -1, which is no player, and the transfer must still be allowed.
  s.FighterOwner = -1;
  h_.universe().PutSector(3, s);
  // 30 is more than the captain's 25 fighters and is refused. The 10 that follow are moved,
  // leaving 110 in the sector, the owner unchanged, and 25 - 10 = 15 on the ship.
  Menu(2, "6\r30\r10\r1\r", out);
  EXPECT_TRUE(Has(out, "You have 25 fighters."));
  EXPECT_TRUE(Has(out, "There are 100 fighters here."));
  EXPECT_TRUE(Has(out, "You only have 25!"));
  EXPECT_TRUE(Has(out, "Fighters transferred!"));
  EXPECT_EQ(110, h_.universe().Sector(3).Fighters);
  EXPECT_EQ(-1, h_.universe().Sector(3).FighterOwner);
  EXPECT_EQ(15, h_.universe().Player(2).Fighters);

  // Moving 0 fighters transfers nothing and shows no message.
  Menu(2, "6\r0\r1\r", out);
  EXPECT_FALSE(Has(out, "Fighters transferred!"));
  EXPECT_EQ(110, h_.universe().Sector(3).Fighters);
}

TEST_F(TeamTest, CaptainChangesPasswordAndName) {
  MakeTeam(2, {2, 3, 0, 0});
  std::string out;
  // "xy" is refused as a password and "wxyz" is stored as WXYZ. The name "no" is too short, so the
  // team keeps its old name.
  Menu(2, "8\rxy\rwxyz\r9\rno\r1\r", out);
  EXPECT_TRUE(Has(out, "Password MUST be 4 characters!"));
  EXPECT_TRUE(Has(out, "REMEMBER YOUR TEAM PASSWORD SO OTHERS CAN JOIN! -+> WXYZ"));
  EXPECT_TRUE(Has(out, "Team names MUST more than 2 letters!"));
  TeamRecord t = h_.universe().Team(1);
  EXPECT_EQ("WXYZ", t.Password);
  EXPECT_EQ("The Aces", t.Name);
  // Runs of spaces are collapsed and each word is capitalised, giving "The New Aces" with a
  // NameLength of 12.
  Menu(2, "9\rthe  new   aces\r1\r", out);
  t = h_.universe().Team(1);
  EXPECT_EQ("The New Aces", t.Name);
  EXPECT_EQ(12, t.NameLength);
  EXPECT_EQ((std::array<double, 4>{2, 3, 0, 0}), t.Members);
}

TEST_F(TeamTest, TeamMatesAreFriends) {
  MakeTeam(2, {2, 3, 0, 0});
  h_.PlayAs(2);
  Game& g = h_.game();
  // A player counts as his own team mate. Negative numbers are never mates.
  EXPECT_TRUE(IsTeamMate(g, 2));
  EXPECT_TRUE(IsTeamMate(g, 3));
  EXPECT_FALSE(IsTeamMate(g, 4));
  EXPECT_FALSE(IsTeamMate(g, -1));
  EXPECT_FALSE(IsTeamMate(g, -2));
  h_.PlayAs(4);
  // Two players with Team 0 are not mates, but a player without a team is still his own mate.
  EXPECT_FALSE(IsTeamMate(h_.game(), 5));  // two players without a team are not mates
  EXPECT_TRUE(IsTeamMate(h_.game(), 4));
}

}  // namespace
}  // namespace kt
