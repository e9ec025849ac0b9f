// KTSYSOP check on games from the real KT-INIT: each kind of fault planted
// is named with its place and values; a clean game after busy maintenance
// runs passes; a game that cannot be read is exit status 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

#include "game/combat/ship_death.h"
#include "gamedata/folder_checks.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/write_hook.h"
#include "tests/sysop_fixture.h"

namespace kt {
namespace {

using testing::SysopGameTest;
using testing::SysopRun;

// Every test starts from the fixture's game with players 2, 3 and 4 added, each with its own alias
// line.
class SysopCheckTest : public SysopGameTest {
 public:
  void SetUp() override {
    SysopGameTest::SetUp();
    AddPlayer(2, "Nova Star", "Ann", "Lee", 10);
    AddPlayer(3, "Rex Ray", "Bob", "Ray", 11);
    AddPlayer(4, "Cass Dune", "Cat", "Doe", 12);
  }
};

// A clean game exits 0 and prints exactly one line.
TEST_F(SysopCheckTest, AFreshGameWithPlayersIsClean) {
  SysopRun run = Sysop({"check"});
  EXPECT_EQ(0, run.status) << run.out;
  EXPECT_EQ("No faults found.\n", run.out);
}

// A label for the trace and a function that damages the game and returns the text the check must
// print for that damage.
struct PlantedFault {
  const char* what;
  std::function<std::string(SysopCheckTest&)> plant;  // returns the text the check must print
};

// Each fault is planted on a fresh game that first passes the check, so the fault reported can
// only come from what was planted.
TEST_F(SysopCheckTest, EachPlantedFaultIsNamedWithItsPlaceAndValues) {
  const std::vector<PlantedFault> faults = {
      {"negative count", [](SysopCheckTest& t) {
         t.SetField(2, player_field::kFighters, -5);
         return std::string("player 2 fighters -5 is below 0");
       }},
      {"absurd magnitude", [](SysopCheckTest& t) {
         // The message is built from whichever sector QuietSector returns, so it does not depend
         // on which sector that is.
         const int s = t.QuietSector(100);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighters, 1e37);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighterOwner, -2);
         return "sector " + std::to_string(s) + " holds 1e+37 fighters";
       }},
      {"player outside the universe", [](SysopCheckTest& t) {
         // The message gives the valid sector range as 0 to 1000.
         t.SetField(3, player_field::kSector, 1500);
         return std::string("player 3 sector 1500 names no sector (0 to 1000)");
       }},
      {"warp outside the universe", [](SysopCheckTest& t) {
         t.SetField(t.config().SectorRecord(500), sector_field::WarpSlot(6), 2000);
         return std::string("sector 500 warp slot 6 leads to 2000, which is no sector");
       }},
      {"one-way short warp", [](SysopCheckTest& t) {
         // Finds the first sector from 200 with a non-zero first slot, then empties the first slot
         // of the sector it leads to. The message numbers slots from 1, so Warps[0] is "slot 1".
         // The loop has no bound and ends at the first such sector.
         for (int s = 200;; ++s) {
           const int to = static_cast<int>(t.Sector(s).Warps[0]);
           if (to == 0) continue;
           t.SetField(t.config().SectorRecord(to), sector_field::WarpSlot(1), 0);
           return "sector " + std::to_string(s) + " warp slot 1 leads to " + std::to_string(to) + " but slot 1 of sector " +
                  std::to_string(to) + " leads to 0, not back";
         }
       }},
      {"ports owned miscounted", [](SysopCheckTest& t) {
         // One port is given to player 2, but the count says 3, giving "counts 3 but owns 1".
         t.GivePort(7, 2);
         t.SetField(2, player_field::kPortsOwned, 3);
         return std::string("player 2 counts 3 ports but owns 1");
       }},
      {"team slot of a player not in the team", [](SysopCheckTest& t) {
         // Player 2's team field is set to 5 to match the first slot, so only the second slot,
         // holding player 3 whose team is 0, is wrong.
         TeamRecord team = t.Team(5);
         team.Members = {2, 3, 0, 0};
         team.Name = "Stars";
         team.NameLength = 5;
         t.PutTeam(5, team);
         t.SetField(2, player_field::kTeam, 5);
         return std::string("team 5 slot 2 holds 3 but that player's team is 0");
       }},
      {"team field without a slot", [](SysopCheckTest& t) {
         t.SetField(4, player_field::kTeam, 9);
         return std::string("player 4 has team 9 but no slot there");
       }},
      {"fighters of a dead player", [](SysopCheckTest& t) {
         // Player 3 is made dead (killed by -1, sector 0) while still owning 40 fighters.
         const int s = t.QuietSector(300);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighters, 40);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighterOwner, 3);
         t.SetField(3, player_field::kKilledBy, -1);
         t.SetField(3, player_field::kSector, 0);
         return "sector " + std::to_string(s) + " holds 40 fighters of dead player 3";
       }},
      {"fighters of a free record", [](SysopCheckTest& t) {
         const int s = t.QuietSector(400);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighters, 12);
         t.SetField(t.config().SectorRecord(s), sector_field::kFighterOwner, 9);
         return "sector " + std::to_string(s) + " holds 12 fighters of free player 9";
       }},
      {"planet named by two sectors", [](SysopCheckTest& t) {
         // The first sector's number comes from inside MakePlanet's call, so only the "and N"
         // naming the second sector is checked.
         t.MakePlanet(5, "Terra", 2, t.QuietSector(600));
         const int second = t.QuietSector(700);
         t.SetField(t.config().SectorRecord(second), sector_field::kPlanet, 5);
         return "and " + std::to_string(second);
       }},
      {"sector naming a free planet", [](SysopCheckTest& t) {
         const int s = t.QuietSector(800);
         t.SetField(t.config().SectorRecord(s), sector_field::kPlanet, 10);
         return "sector " + std::to_string(s) + " names free planet 10";
       }},
      {"alias line naming no player", [](SysopCheckTest&) {
         AppendAlias({"Gus", "Gray", "Ghost", "Rider"});
         return std::string("ktname.dat line 5 names \"Ghost Rider\", who has no player record");
       }},
      {"player without an alias line", [](SysopCheckTest& t) {
         t.AddPlayer(5, "Lone Wolf", "Lou", "Wolf");
         std::vector<std::string> lines = *ReadTextLines(kAliasFileName);
         // Drops the last alias line, the one just written for player 5.
         lines.pop_back();
         WriteLines(kAliasFileName, lines);
         return std::string("player 5 \"Lone Wolf\" has no line in ktname.dat");
       }},
      {"side file without a final line end", [](SysopCheckTest& t) {
         t.dir_->Write("ktmesg.dat", t.dir_->Slurp("ktmesg.dat") + "a line cut short");
         return std::string("ktmesg.dat has no line end after its last line");
       }},
      {"new data file left behind", [](SysopCheckTest& t) {
         t.dir_->Write("ktdata.dat.new", t.dir_->Slurp("ktdata.dat").substr(0, 5000));
         return std::string("ktdata.dat.new is left behind by a program cut short before it put its files in place");
       }},
      {"unfinished journal", [](SysopCheckTest& t) {
         // "KTJ1 half written" is 17 bytes, the count the message must give.
         t.dir_->Write("ktdata.jnl", "KTJ1 half written");
         return std::string("ktdata.jnl holds 17 bytes of an unfinished action");
       }},
      {"stray append file", [](SysopCheckTest& t) {
         t.dir_->Write("ktmesg.dat.append", t.dir_->Slurp("ktmesg.dat"));
         return std::string("ktmesg.dat.append is left behind by a program cut short");
       }},
      {"two real names sharing an alias", [](SysopCheckTest&) {
         // "Lee," with its comma is another real name from the one player 2 has, yet it claims the
         // same alias.
         AppendAlias({"Ann", "Lee,", "Nova", "Star"});
         return std::string("ktname.dat line 5 gives \"Nova Star\" to \"Ann Lee,\", whose alias it is for \"Ann Lee\"");
       }},
      {"a link under a game file's name", [](SysopCheckTest& t) {
         std::filesystem::remove(t.dir_->path() / "ktdata.jnl");
         // A link to /dev/null takes the journal's name.
         std::filesystem::create_symlink("/dev/null", t.dir_->path() / "ktdata.jnl");
         return std::string("ktdata.jnl is a link or not a plain file: every program refuses it");
       }},
  };
  for (const PlantedFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // NewGame replaces the fixture's game, so the three players are added again before each fault.
    NewGame();
    AddPlayer(2, "Nova Star", "Ann", "Lee", 10);
    AddPlayer(3, "Rex Ray", "Bob", "Ray", 11);
    AddPlayer(4, "Cass Dune", "Cat", "Doe", 12);
    ASSERT_EQ(0, Sysop({"check"}).status);
    const std::string expected = fault.plant(*this);
    SysopRun run = Sysop({"check"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(Has(run.out, expected)) << "expected: " << expected << "\n" << run.out;
    EXPECT_TRUE(Has(run.out, " found.\n")) << run.out;
  }
}

// The hook throws on the second write, leaving a finished journal while the data file is
// untouched. The check reports the journal, and reading player 2 settles it, showing 777 credits.
TEST_F(SysopCheckTest, AFinishedJournalLeftBehindIsReportedAndCheckedAsSettled) {
  int writes = 0;
  SetBeforeWriteHook([&] {
    if (++writes == 2) throw std::runtime_error("killed after the journal");
  });
  {
    RecordTransaction trade(file_);
    SetField(2, player_field::kCredits, 777);
    SetField(config().PortRecord(3), port_field::kTreasury, 55);
    EXPECT_THROW(trade.Commit(), std::runtime_error);
  }
  // The hook is cleared so the later runs write normally.
  SetBeforeWriteHook({});
  EXPECT_NE(777, Player(2).Credits);  // the data file itself was not reached
  SysopRun run = Sysop({"check"});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(Has(run.out, "ktdata.jnl holds a finished action of 2 records")) << run.out;
  SysopRun player = Sysop({"player", "2"});
  EXPECT_TRUE(Has(player.out, "credits")) << player.out;
  EXPECT_TRUE(Has(player.out, " 777  credits\n")) << player.out;  // read as the next opener settles it
}

// Files renamed to upper case are still found, and the only fault is the cut line. After mending,
// no lower-case ktmesg.dat exists, so mend kept the name it found.
TEST_F(SysopCheckTest, AGameCopiedWithUpperCaseNamesIsReadAsItIs) {
  file_.Close();
  for (const char* name : {"ktdata.dat", "ktname.dat", "ktmesg.dat"})
    std::filesystem::rename(name, UpperCased(name));
  dir_->Write("KTMESG.DAT", dir_->Slurp("KTMESG.DAT") + "cut");
  SysopRun run = Sysop({"check"});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("ktmesg.dat has no line end after its last line\n1 fault found.\n", run.out);
  EXPECT_EQ(0, Sysop({"mend", "--yes"}).status);
  EXPECT_FALSE(dir_->Exists("ktmesg.dat"));
  EXPECT_TRUE(Has(Sysop({"players"}).out, "Nova Star"));
}

TEST_F(SysopCheckTest, ADataFileCutByAKilledProgramIsNamed) {
  file_.Close();
  // 1426 * 137 - 50 is 195312 bytes: 1425 whole 137-byte records (195225 bytes) and 87 bytes over,
  // as the messages say.
  ASSERT_EQ(0, ::truncate("ktdata.dat", 1426L * 137 - 50));
  SysopRun run = Sysop({"check"});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(Has(run.out, "ktdata.dat ends inside record 1426: 195312 bytes, 87 after the last whole record")) << run.out;
  EXPECT_TRUE(Has(run.out, "ktdata.dat holds 1425 whole records but record 1 names 1426")) << run.out;

  // Cut in the middle of the sectors: the cut is named, not a thousand empty sectors.
  ASSERT_EQ(0, ::truncate("ktdata.dat", 600L * 137 + 10));
  SysopRun half = Sysop({"check"});
  EXPECT_EQ(1, half.status);
  EXPECT_EQ("ktdata.dat ends inside record 601: 82210 bytes, 10 after the last whole record\n"
            "ktdata.dat holds 600 whole records but record 1 names 1426 (values and warps not checked)\n"
            "2 faults found.\n",
            half.out);
}

TEST_F(SysopCheckTest, AGameThatCannotBeReadIsStatusTwo) {
  // With the last-sector field of record 1 set to 3, the record bounds are unusable, so the check
  // exits 2 and writes to stderr.
  SetField(1, config_field::kLastSectorRec, 3);
  SysopRun bounds = Sysop({"check"});
  EXPECT_EQ(2, bounds.status);
  EXPECT_TRUE(Has(bounds.err, "record 1 of ktdata.dat gives the record bounds")) << bounds.err;
  file_.Close();
  ::unlink("ktdata.dat");
  // With no data file, the check also exits 2, and its message is the shared NoGameText.
  SysopRun missing = Sysop({"check"});
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ("KTSYSOP: " + NoGameText() + "\n", missing.err);  // as every program says it
}

// Players who trade, own ports and planets, form a team, lay fighters, die
// and are deleted; then maintenance runs: the game stays consistent.
TEST_F(SysopCheckTest, ACleanGameAfterBusyMaintenanceRunsPassesTheCheck) {
  // Ports, a team of players 2 and 3, fighters for players 2, 3 and 6, a planet and two deaths are
  // set up. Player 6's last call is 30 days ago, and the check must already pass before
  // maintenance.
  AddPlayer(5, "Old Timer", "Oscar", "Tate", 14);
  AddPlayer(6, "Gone Guy", "Gil", "Gone", 15);
  GivePort(10, 2);
  GivePort(11, 2);
  GivePort(12, 4);
  TeamRecord team = Team(3);
  team.Name = "Raiders";
  team.NameLength = 7;
  team.Captain = 2;
  team.Members = {2, 3, 0, 0};
  PutTeam(3, team);
  SetField(2, player_field::kTeam, 3);
  SetField(3, player_field::kTeam, 3);
  for (int r : {2, 3, 6}) {
    const int s = QuietSector(100 + 50 * r);
    SetField(config().SectorRecord(s), sector_field::kFighters, 30 * r);
    SetField(config().SectorRecord(s), sector_field::kFighterOwner, r);
  }
  MakePlanet(4, "Haven", 2, QuietSector(900));
  RecordShipDeath(file_, config(), 4, 2);  // killed by Nova Star: his port passes to her
  RecordShipDeath(file_, config(), 6, -1);  // the Xannor's victim, long gone
  SetField(6, player_field::kLastCallDay, Today() - 30);
  SysopRun before = Sysop({"check"});
  ASSERT_EQ(0, before.status) << before.out;

  file_.Close();
  // Maintenance runs three times, the last two with --again; its output is discarded, and each run
  // must exit 0.
  for (const char* options : {"", " --again", " --again"})
    ASSERT_EQ(0, std::system((std::string(KTMAINT_PATH) + options + " >/dev/null 2>&1").c_str()));
  Reopen();
  // After the runs, player 6's record is free.
  EXPECT_TRUE(Player(6).IsFree());  // the maintenance run deleted him
  SysopRun after = Sysop({"check"});
  EXPECT_EQ(0, after.status) << after.out;
  EXPECT_EQ("No faults found.\n", after.out);
}

TEST_F(SysopCheckTest, ExitStatusesOfTheRealProgram) {
  // Runs the built program and returns its exit code, or -1 when it did not exit normally.
  auto status = [](const std::string& words) {
    const int raw = std::system((std::string(KTSYSOP_BINARY) + " " + words + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  file_.Close();
  EXPECT_EQ(0, status("check"));
  EXPECT_EQ(0, status("--help"));
  // No command, an unknown command, an out-of-range sector and extra words after check each exit
  // 2.
  EXPECT_EQ(2, status(""));
  EXPECT_EQ(2, status("frobnicate"));
  EXPECT_EQ(2, status("sector 0"));
  EXPECT_EQ(2, status("check extra"));
  // A cut alias line is a fault, so the check now exits 1.
  dir_->Write("ktname.dat", dir_->Slurp("ktname.dat") + "no end");
  EXPECT_EQ(1, status("check"));
}

}  // namespace
}  // namespace kt
