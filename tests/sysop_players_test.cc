// KTSYSOP's players, player, set, delete, revive, the universe listings and
// the JSON export, against games with known values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "game/combat/ship_death.h"
#include "gamedata/text_file.h"
#include "sysop/json_writer.h"
#include "tests/game_owner.h"
#include "tests/sysop_fixture.h"

namespace kt {
namespace {

using testing::SysopGameTest;
using testing::SysopRun;

// Runs python3 on a JSON document: `script` reads it as `doc` and prints.
std::string Python(const std::string& json, const std::string& script) {
  {
    // The document goes to a file in the current directory so the script can load it by name.
    std::FILE* f = std::fopen("doc.json", "wb");
    std::fwrite(json.data(), 1, json.size(), f);
    std::fclose(f);
  }
  {
    std::FILE* f = std::fopen("read.py", "wb");
    // The prepended lines load the document as `doc` and import struct for the hex comparisons.
    const std::string program = "import json, struct\ndoc = json.load(open('doc.json'))\n" + script + "\n";
    std::fwrite(program.data(), 1, program.size(), f);
    std::fclose(f);
  }
  std::string out;
  // Standard error is merged into the pipe so that a Python traceback reaches the returned text.
  std::FILE* p = ::popen("python3 read.py 2>&1", "r");
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, got);
  const int status = ::pclose(p);
  // A nonzero exit returns the output with a prefix, so an EXPECT_EQ on the result shows the
  // failure.
  return status == 0 ? out : "python3 failed: " + out;
}

// The eight bytes of a double (least significant first) in hexadecimal, as
// python's struct.pack('<d', v).hex() writes them.
std::string Hex(double v) {
  unsigned char bytes[8];
  // The bytes come out in the host's memory order, which on a little-endian machine is the '<d'
  // order.
  std::memcpy(bytes, &v, 8);
  std::string text;
  char two[3];
  // Two hex digits per byte plus the terminator fit in `two`; byte 0x0a, for example, gives "0a".
  for (unsigned char b : bytes) std::snprintf(two, sizeof two, "%02x", b), text += two;
  return text;
}

class SysopPlayersTest : public SysopGameTest {
 protected:
  void SetUp() override {
    SysopGameTest::SetUp();
    AddPlayer(2, "Nova Star", "Ann", "Lee", 10);
    AddPlayer(3, "Rex Ray", "Bob", "Ray", 11);
    AddPlayer(4, "Cass Dune", "Cat", "Doe", 12);
    SetField(3, player_field::kCredits, 2500000.5);  // the richest: first on the scoreboard
    SetField(4, player_field::kCredits, 0.4);         // not a whole number: 0.4000000059604645 as stored
    // Rex ends up with port 20 and planet Haven, so he is the one player with nonzero ports and
    // planets in the listings below.
    GivePort(20, 3);
    MakePlanet(3, "Haven", 3, QuietSector(600));
  }
};

TEST_F(SysopPlayersTest, PlayersAreListedInTheScoreboardsOrderWithTheirValues) {
  // Cass Dune's death by Nova Star gives her a dead state, which her row has to show.
  RecordShipDeath(file_, config(), 4, 2);  // Cass Dune, killed by Nova Star
  // The value is wider than any column was, so the turns column has to widen to fit it.
  SetField(2, player_field::kTurnsLeft, 99999997952.0);  // wider than any column was
  SysopRun run = Sysop({"players"});
  ASSERT_EQ(0, run.status) << run.err;
  std::istringstream lines(run.out);
  std::string header, first, second, third;
  std::getline(lines, header);
  std::getline(lines, first), std::getline(lines, second), std::getline(lines, third);
  EXPECT_TRUE(Has(header, "Rank Rec Alias     Caller  Sector       Turns   Credits Fighters Shields")) << header;
  EXPECT_TRUE(Has(first, "   1   3 Rex Ray   Bob Ray     11         500 2500000.5       25    1000     1       1    0")) << first;
  EXPECT_TRUE(Has(second, "   2   2 Nova Star Ann Lee     10 99999997952      1005       25    1000")) << second;
  EXPECT_TRUE(Has(third, "   3   4 Cass Dune")) << third;
  EXPECT_TRUE(Has(third, " dead (player 2) ")) << third;
  // Every column as wide as what it shows: each number ends under its heading.
  auto end_of = [](const std::string& line, const std::string& cell) { return line.find(cell) + cell.size(); };
  EXPECT_EQ(end_of(second, "99999997952"), end_of(header, "Turns")) << header << "\n" << second;
  // Rex's score of 2882500.5 must end under "Score", like the turns cell under "Turns".
  EXPECT_EQ(end_of(first, "2882500.5"), end_of(header, "Score")) << header << "\n" << first;
}

TEST_F(SysopPlayersTest, PlayersJsonParsesAndRoundTripsTheStoredNumbers) {
  SysopRun run = Sysop({"players", "--json"});
  ASSERT_EQ(0, run.status) << run.err;
  // The credits are packed back into eight bytes in Python, so the JSON number text must reproduce
  // each stored double bit for bit.
  const std::string got = Python(run.out,
                                 "for p in doc: print(p['record'], p['alias'], p['caller'], struct.pack('<d', p['credits']).hex(),"
                                 " p['fighters'], p['ports-owned'], p['planets'], p['rank'])");
  std::ostringstream want;
  // The list comes in rank order 3, 2, 4; only Rex has a port and a planet.
  want << "3 Rex Ray Bob Ray " << Hex(Player(3).Credits) << " 25 1 1 1\n"
       << "2 Nova Star Ann Lee " << Hex(Player(2).Credits) << " 25 0 0 2\n"
       << "4 Cass Dune Cat Doe " << Hex(Player(4).Credits) << " 25 0 0 3\n";
  EXPECT_EQ(want.str(), got);
  // The stored value of 0.4 is the single-precision 0.4f widened to a double, and JSON has to
  // carry that value rather than 0.4.
  EXPECT_EQ(Hex(static_cast<double>(0.4f)), Hex(Player(4).Credits));
}

// A one-word alias is stored with a blank after it, and shown without.
TEST_F(SysopPlayersTest, AOneWordAliasIsShownWithoutItsStoredBlank) {
  AddPlayer(5, "Tess", "Tom", "Sun", 13);
  // AddPlayer stores the first word, a blank and an empty rest, so a one-word alias ends in a
  // blank.
  ASSERT_EQ(Player(5).Alias, "Tess ");
  const SysopRun json = Sysop({"players", "--json"});
  EXPECT_TRUE(Has(json.out, "\"alias\":\"Tess\",")) << json.out;
  EXPECT_TRUE(Has(Sysop({"player", "5"}).out, "  alias            Tess\n"));
  EXPECT_TRUE(Has(Sysop({"set", "5", "fighters", "30"}).out, "Player 5 Tess: fighters 25 -> 30\n"));
}

TEST_F(SysopPlayersTest, ExportIsOneJsonDocumentOfTheWholeGame) {
  TeamRecord team = Team(2);
  // The name holds an ESC byte; the export must escape it, so no raw ESC appears in the output
  // (checked at 580).
  team.Name = "Night\x1b[2J Owls";  // outside input: stays data, never a terminal command
  team.NameLength = static_cast<double>(team.Name.size());
  team.Captain = 2;
  team.Members = {2, 0, 0, 0};
  team.Password = "ABCD";
  PutTeam(2, team);
  SetField(2, player_field::kTeam, 2);
  SysopRun run = Sysop({"export", "--json"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::string::npos, run.out.find('\x1b'));
  EXPECT_EQ(std::string::npos, run.out.find("ABCD"));  // the team password is not exported
  const std::string got = Python(run.out,
                                 "print(len(doc['players']), len(doc['sectors']), len(doc['ports']), len(doc['planets']),"
                                 " len(doc['teams']), len(doc['xannor']['groups']))\n"
                                 "print(doc['settings']['LastPlanetRec'], doc['settings']['XannorHQ'])\n"
                                 "print(doc['sectors'][0]['warps'], doc['ports'][0]['name'], doc['ports'][19]['owner'])\n"
                                 "print(repr(doc['teams'][0]['name']), doc['teams'][0]['members'])\n"
                                 "print(struct.pack('<d', doc['ports'][0]['ore']['production']).hex())");
  std::ostringstream want;
  // Counts in order: 3 players, 1000 sectors, 300 ports, 1 planet, 1 team and 20 Xannor groups.
  // teams[0] is team 2, so free teams are left out. ports[19] is port 20, owned by player 3, so
  // ports are listed by number from 1.
  want << "3 1000 300 " << 1 << " 1 20\n"
       << "1426 " << config().XannorHQ << "\n"
       << "[2, 3, 4, 5, 6, 7] Earth 3\n"
       << "'Night\\x1b[2J Owls' [2]\n"
       << Hex(Port(1).Production[0]) << "\n";
  EXPECT_EQ(want.str(), got);
}

TEST_F(SysopPlayersTest, PlayerShowsEveryFieldWithItsMeaning) {
  // The alias is matched without regard to case, and lookup by alias gives the same output as
  // lookup by record number.
  SysopRun by_alias = Sysop({"player", "nova star"});
  ASSERT_EQ(0, by_alias.status) << by_alias.err;
  EXPECT_TRUE(Has(by_alias.out, "Player record 2")) << by_alias.out;
  EXPECT_TRUE(Has(by_alias.out, "  caller           Ann Lee\n")) << by_alias.out;
  EXPECT_TRUE(Has(by_alias.out, "  state            alive\n")) << by_alias.out;
  // Each row gives the field's byte range, its value and its meaning; both ranges shown span four
  // bytes.
  EXPECT_TRUE(Has(by_alias.out, "  sector          57-60      10  sector the ship is in")) << by_alias.out;
  EXPECT_TRUE(Has(by_alias.out, "  cloak           125-128    -3  below 0: cloak on")) << by_alias.out;
  EXPECT_EQ(Sysop({"player", "2"}).out, by_alias.out);
  // Each bad lookup exits 2, with its message on standard error and nothing on standard output.
  // Player records run from 2 to 51.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"player", "Nobody"}, "KTSYSOP: no player has the alias \"Nobody\"\n"},
      {{"player", "60"}, "KTSYSOP: player record 60 is outside 2 to 51\n"},
      {{"player", "9"}, "KTSYSOP: player record 9 is free\n"},
      {{"player"}, "KTSYSOP: player takes one record number or alias: KTSYSOP player N|ALIAS\n"},
  };
  for (const auto& c : bad) {
    SysopRun run = Sysop(c.args);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(c.error, run.err);
    EXPECT_EQ("", run.out);
  }
}

TEST_F(SysopPlayersTest, SetChangesOneFieldInItsRangeAndNothingElse) {
  file_.Close();
  const std::string before = dir_->Slurp("ktdata.dat");
  SysopRun run = Sysop({"set", "2", "fighters", "500"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("Player 2 Nova Star: fighters 25 -> 500\n", run.out);
  const std::string after = dir_->Slurp("ktdata.dat");
  Reopen();
  EXPECT_EQ(500, Player(2).Fighters);
  for (size_t i = 0; i < before.size(); ++i) {
    // Record 2 begins at kRecordSize, so only the four bytes of its fighters field may differ
    // between the two snapshots.
    const bool in_field = i >= kRecordSize + player_field::kFighters && i < kRecordSize + player_field::kFighters + 4;
    if (!in_field) {
      ASSERT_EQ(before[i], after[i]) << "byte " << i;
    }
  }

  // Each refused set exits 2 and leaves ktdata.dat byte for byte as it was. Counts are limited to
  // 0 to 16777216, the range the message itself says is kept exactly. Credits may go to 1e15 but
  // must survive the record's rounding: 1e12 would be kept as 999999995904 and is refused.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"set", "2", "fighters", "-1"}, "KTSYSOP: fighters -1 is below 0 (a whole number 0 to 16777216)\n"},
      {{"set", "2", "fighters", "1e13"}, "KTSYSOP: fighters 10000000000000 is above 16777216 (a whole number 0 to 16777216)\n"},
      // A count a record would keep as another number.
      {{"set", "2", "turns", "100000000000"}, "KTSYSOP: turns 100000000000 is above 16777216 (a whole number 0 to 16777216)\n"},
      {{"set", "2", "fighters", "16777217"}, "KTSYSOP: fighters 16777217 is above 16777216 (a whole number 0 to 16777216)\n"},
      {{"set", "2", "turns", "2.7"}, "KTSYSOP: turns 2.7 is not a whole number (a whole number 0 to 16777216)\n"},
      {{"set", "2", "credits", "1e12"},
       "KTSYSOP: credits 1000000000000 cannot be stored exactly: a record would keep 999999995904 (0 to "
       "1e+15; every whole number up to 16777216 is kept exactly)\n"},
      {{"set", "2", "credits", "0.1"},
       "KTSYSOP: credits 0.1 cannot be stored exactly: a record would keep 0.100000001 (0 to 1e+15; every whole "
       "number up to 16777216 is kept exactly)\n"},
      {{"set", "2", "holds", "2000"}, "KTSYSOP: holds 2000 is above 1000 (a whole number 0 to 1000)\n"},
      {{"set", "2", "sector", "0"},
       "KTSYSOP: sector 0: sector 0 is for a dead ship; a living ship is in a sector 1 to 1000\n"},
      {{"set", "2", "team", "7"}, "KTSYSOP: team 7: team 7 does not exist\n"},
      {{"set", "2", "sector", "1001"}, "KTSYSOP: sector 1001 names no sector (0 to 1000)\n"},
      {{"set", "2", "team", "2.5"}, "KTSYSOP: team 2.5 names no team (0 to 50)\n"},
      {{"set", "2", "killed-by", "-7"}, "KTSYSOP: killed-by -7 names no killer (0, -1, -2, -98 or a player record 2 to 51)\n"},
      {{"set", "2", "ports-owned", "301"}, "KTSYSOP: ports-owned 301 is above 300 (a whole number 0 to 300)\n"},
      {{"set", "2", "fighters", "lots"}, "KTSYSOP: \"lots\" is not a number\n"},
      {{"set", "2", "fighters", "0x10"}, "KTSYSOP: \"0x10\" is not a number\n"},
      {{"set", "2", "fighters", "nan"}, "KTSYSOP: \"nan\" is not a number\n"},
      {{"set", "2", "warp-drive", "1"}, "KTSYSOP: no player field is named \"warp-drive\" (KTSYSOP player N lists them)\n"},
      {{"set", "2", "name-length", "0"}, "KTSYSOP: name-length is not set by hand (delete frees a record)\n"},
      {{"set", "9", "fighters", "1"}, "KTSYSOP: player record 9 is free\n"},
      {{"set", "2", "fighters"}, "KTSYSOP: set takes a player, a field and a value: KTSYSOP set N FIELD VALUE\n"},
  };
  file_.Close();
  const std::string unchanged = dir_->Slurp("ktdata.dat");
  for (const auto& c : bad) {
    SysopRun refused = Sysop(c.args);
    EXPECT_EQ(2, refused.status) << c.error;
    EXPECT_EQ(c.error, refused.err);
    EXPECT_EQ(unchanged, dir_->Slurp("ktdata.dat")) << c.error;
  }
}

TEST_F(SysopPlayersTest, DeleteDoesWhatTheMaintenanceRunDoes) {
  const int s = QuietSector(300);
  SetField(config().SectorRecord(s), sector_field::kFighters, 30);
  SetField(config().SectorRecord(s), sector_field::kFighterOwner, 2);
  // The death hands the fighters in sector s to the Mercenaries; the owner is then set back to 2
  // as if that hand-over had been lost, which delete has to clean up.
  RecordShipDeath(file_, config(), 2, -1);  // Nova Star's fighters go to the Mercenaries
  SetField(config().SectorRecord(s), sector_field::kFighterOwner, 2);  // as if the hand-over was lost
  SetField(4, player_field::kKilledBy, 2);  // Cass Dune died by her hand
  SetField(4, player_field::kSector, 0);
  file_.Close();
  // Answered no (or nothing): what would go is shown, and nothing goes.
  const std::string data = dir_->Slurp("ktdata.dat");
  // An explicit "n" and an empty standard input, which gives no answer, both count as no.
  for (const char* answer : {"n\n", ""}) {
    SysopRun no = Sysop({"delete", "2"}, answer);
    EXPECT_EQ(1, no.status);
    EXPECT_EQ("KTSYSOP delete will remove player 2 Nova Star (Ann Lee):\n"
              "  his 0 planet(s) to nobody, his team slot, his line in ktname.dat, his record (free for a new player)\n"
              "Delete Nova Star (y/N)? Nothing was changed.\n",
              no.out);
    EXPECT_EQ(data, dir_->Slurp("ktdata.dat"));
  }
  SysopRun run = Sysop({"delete", "2"}, "y\n");
  EXPECT_EQ(0, run.status) << run.err;
  // With "y", the output ends with the news line that also goes into ktmesg.dat with CRLF.
  EXPECT_TRUE(run.out.ends_with("Delete Nova Star (y/N)? " "  - Nova Star deleted from game\n")) << run.out;
  Reopen();
  EXPECT_TRUE(Player(2).IsFree());
  // A victim of the deleted player has killed-by -98, and the stray fighters in sector s are
  // cleared.
  EXPECT_EQ(-98, Player(4).KilledBy);
  EXPECT_EQ(0, Sector(s).Fighters);
  EXPECT_EQ(0, Sector(s).FighterOwner);
  EXPECT_TRUE(Has(dir_->Slurp("ktmesg.dat"), "  - Nova Star deleted from game\r\n"));
  EXPECT_FALSE(Has(dir_->Slurp("ktname.dat"), "Nova"));
  EXPECT_TRUE(Has(dir_->Slurp("ktname.dat"), "Bob,Ray,Rex,Ray\r\n"));
  EXPECT_EQ(0, Sysop({"check"}).status) << Sysop({"check"}).out;
}

// Root's writing commands on a game the door's user owns: every file they
// replace keeps its owner, group and permissions.
TEST_F(SysopPlayersTest, RootsWritingCommandsLeaveEveryFileToTheGamesOwner) {
  // Skipped unless running as root. Each command, including delete, which replaces ktdata.dat,
  // must leave every game file owned by the door's user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  file_.Close();
  testing::GiveGameToTheDoorsUser(dir_->path());
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{{"set", "3", "fighters", "7"},
                                                                                       {"set", "4", "killed-by", "-1"},
                                                                                       {"revive", "4"},
                                                                                       {"delete", "2", "--yes"}}) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const SysopRun run = Sysop(command);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    testing::ExpectGameStillTheDoorsUsers(dir_->path());
  }
}

TEST_F(SysopPlayersTest, DeletingALivingPlayerDestroysHisShipFirst) {
  file_.Close();
  // With --yes there is no prompt, and a living player's ship is destroyed before the delete,
  // which frees port 20 and planet 3.
  SysopRun run = Sysop({"delete", "Rex Ray", "--yes"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(Has(run.out, "  his ship in sector ")) << run.out;
  EXPECT_FALSE(Has(run.out, "(y/N)")) << run.out;
  EXPECT_TRUE(Has(run.out, "The ship of Rex Ray is destroyed first: 1 port(s) to nobody")) << run.out;
  Reopen();
  EXPECT_TRUE(Player(3).IsFree());
  EXPECT_EQ(0, Port(20).Owner);
  EXPECT_EQ(0, Planet(3).Owner);
  EXPECT_EQ(0, Sysop({"check"}).status) << Sysop({"check"}).out;
}

// A team is free only with no members, and then has no name, captain or
// password left: killing its last member by hand, moving him and reviving
// him keep the teams as the game keeps them.
TEST_F(SysopPlayersTest, SetAndReviveKeepTheTeamsConsistent) {
  TeamRecord team;
  team.Name = "Star Fleet";
  team.NameLength = 10;
  team.Captain = 2;
  team.Members = {2, 0, 0, 0};
  team.Password = "abcd";
  PutTeam(3, team);
  SetField(2, player_field::kTeam, 3);
  // Team 4 starts with player 4 as its only member and captain.
  PutTeam(4, TeamRecord{"Dust", 4, 4, {4, 0, 0, 0}, "wxyz"});
  SetField(4, player_field::kTeam, 4);
  file_.Close();

  // Moving player 2 leaves team 3 with no members, so it is freed and its name length and captain
  // go to 0; player 2 takes the second slot of team 4.
  EXPECT_EQ(0, Sysop({"set", "2", "team", "4"}).status);  // moves: team 3 is left empty, so free
  Reopen();
  EXPECT_EQ(Team(3).NameLength, 0);
  EXPECT_EQ(Team(3).Captain, 0);
  EXPECT_EQ(Team(4).Members[1], 2);
  file_.Close();
  EXPECT_EQ(0, Sysop({"check"}).status) << Sysop({"check"}).out;

  // Setting killed-by on a living player destroys his ship, as the output says; it also removes
  // him from team 4, which leaves player 2 as its last member.
  SysopRun kill = Sysop({"set", "4", "killed-by", "3"});
  EXPECT_EQ(0, kill.status) << kill.err;
  EXPECT_TRUE(Has(kill.out, "killed-by 0 -> 3 (his ship is destroyed: sector 0")) << kill.out;
  // Killing player 2, the last member, frees team 4; its password is left as four blanks.
  EXPECT_EQ(0, Sysop({"set", "2", "killed-by", "-1"}).status);  // the last member: the team goes
  Reopen();
  EXPECT_TRUE(Team(4).IsFree());
  EXPECT_EQ(Team(4).NameLength, 0);
  EXPECT_EQ(Team(4).Password, std::string(4, ' ')) << "no password left";
  EXPECT_EQ(Player(2).Sector, 0);
  file_.Close();
  // A dead player may not join a team, and set may not clear killed-by; only revive brings a ship
  // back.
  EXPECT_EQ(2, Sysop({"set", "2", "team", "4"}).status) << "a dead player joins no team";
  EXPECT_EQ(2, Sysop({"set", "2", "killed-by", "0"}).status) << "revive brings a ship back, not set";
  // The revived player comes back on no team, since team 4 was freed.
  EXPECT_EQ(0, Sysop({"revive", "2"}).status);
  Reopen();
  EXPECT_EQ(Player(2).Team, 0);
  EXPECT_EQ(Player(2).KilledBy, 0);
  file_.Close();
  EXPECT_EQ(0, Sysop({"check"}).status) << Sysop({"check"}).out;
}

TEST_F(SysopPlayersTest, ReviveGivesADeadPlayerTheShipOfHisNextCall) {
  // Death by the Mercenaries (killer -2), with a last call three days ago; revive must reset the
  // call day to today.
  RecordShipDeath(file_, config(), 3, -2);
  SetField(3, player_field::kLastCallDay, Today() - 3);
  file_.Close();
  SysopRun run = Sysop({"revive", "3"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("Player 3 Rex Ray (killed by the Mercenaries) has a new ship in sector 1: 25 fighters, 1005 credits, 500 turns.\n",
            run.out);
  Reopen();
  const PlayerRecord p = Player(3);
  EXPECT_EQ(0, p.KilledBy);
  EXPECT_EQ(1, p.Sector);
  EXPECT_EQ(Today(), p.LastCallDay);
  EXPECT_EQ(-3, p.Cloak);
  EXPECT_EQ(25, p.SensorRobots);
  // The stored alias has no trailing blank here, because it is two words.
  EXPECT_EQ("Rex Ray", p.Alias);
  SysopRun alive = Sysop({"revive", "3"});
  // Reviving a living player is refused with status 2.
  EXPECT_EQ(2, alive.status);
  EXPECT_EQ("KTSYSOP: player 3 is alive; only a dead player is revived\n", alive.err);
}

TEST_F(SysopPlayersTest, UniverseListingsShowTheDecodedRecords) {
  // The port's sector is read from its record, so the sector listing is checked against whatever
  // KT-INIT placed.
  const int s = static_cast<int>(Port(20).Sector);
  SysopRun sector = Sysop({"sector", std::to_string(s)});
  EXPECT_EQ(0, sector.status);
  EXPECT_TRUE(Has(sector.out, "  port             20 " + Port(20).Name + "\n")) << sector.out;
  SysopRun port = Sysop({"port", "20"});
  EXPECT_TRUE(Has(port.out, "  owner            Rex Ray (player 3)\n")) << port.out;
  EXPECT_TRUE(Has(port.out, "  sector           " + std::to_string(s) + "\n")) << port.out;
  SysopRun planet = Sysop({"planet", "3"});
  EXPECT_TRUE(Has(planet.out, "  name             Haven\n")) << planet.out;
  EXPECT_TRUE(Has(planet.out, "  bank             5000\n")) << planet.out;
  SysopRun team = Sysop({"team", "1"});
  EXPECT_TRUE(Has(team.out, "Team 1 (free)\n")) << team.out;
  SysopRun stats = Sysop({"stats"});
  EXPECT_EQ(0, stats.status);
  // Three of the 50 player records are in use, all alive and all called today; Rex owns the one
  // owned port.
  EXPECT_TRUE(Has(stats.out, "Players            3 of 50 records in use, 3 alive, 0 dead\n")) << stats.out;
  EXPECT_TRUE(Has(stats.out, "Active today       3\n")) << stats.out;
  EXPECT_TRUE(Has(stats.out, "Ports owned        1 of 300\n")) << stats.out;
  EXPECT_TRUE(Has(stats.out, "Richest            Rex Ray (player 3), 2,500,000 credits\n")) << stats.out;
  EXPECT_TRUE(Has(stats.out, "Strongest          Rex Ray (player 3)")) << stats.out;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"sector", "0"}, {"port", "301"}, {"planet", "x"}, {"team", "51"}, {"export"}, {"stats", "now"}}) {
    SysopRun bad = Sysop(args);
    EXPECT_EQ(2, bad.status) << args[0];
    // Each bad argument gives status 2 and exactly one line on standard error.
    EXPECT_EQ(1u, static_cast<size_t>(std::count(bad.err.begin(), bad.err.end(), '\n'))) << bad.err;
  }
}

TEST_F(SysopPlayersTest, ControlBytesInStoredTextNeverReachTheScreen) {
  // Control bytes are planted in the alias and caller name, and in an alias line that names no
  // player.
  AddPlayer(5, "Evil\x1b[2J Eve", "Eve", "Ill\x07");
  AppendAlias({"Mal", "Lory", "Sly\x1b]0;owned\x07", "Fox"});  // a line that names no player
  // Dead with killed-by -1 while still in sector 1: a fault whose report has to name the player.
  SetField(5, player_field::kKilledBy, -1);  // dead in sector 1: a fault that names him
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check"}, {"players"}, {"player", "5"}, {"stats"}, {"mend"}}) {
    // The "n" answers mend's prompt, so mend changes nothing while its report is still checked.
    SysopRun run = Sysop(args, "n\n");
    EXPECT_EQ(std::string::npos, run.out.find('\x1b')) << args[0] << "\n" << run.out;
    EXPECT_EQ(std::string::npos, run.out.find('\x07')) << args[0] << "\n" << run.out;
  }
  EXPECT_TRUE(Has(Sysop({"check"}).out, "player 5 is dead in sector 1")) << Sysop({"check"}).out;
  // The ESC byte is shown as '?', while the printable rest of the alias stays.
  EXPECT_TRUE(Has(Sysop({"players"}).out, "Evil?[2J Eve")) << Sysop({"players"}).out;
}

TEST(SysopJsonTest, StringsEscapeEveryByteOutsidePrintableAscii) {
  EXPECT_EQ("\"a\\\"b\\\\c\\u001b[2J\\u00e9\\u007f\"", JsonString("a\"b\\c\x1b[2J\xe9\x7f"));
  // Negative zero prints as 0, whole numbers print without a decimal point, and 0.4f widened to a
  // double prints as 0.4000000059604645.
  EXPECT_EQ("0", JsonNumber(-0.0));
  EXPECT_EQ("1005", JsonNumber(1005));
  EXPECT_EQ("0.4000000059604645", JsonNumber(static_cast<double>(0.4f)));
  EXPECT_EQ("-98", JsonNumber(-98));
}

}  // namespace
}  // namespace kt
