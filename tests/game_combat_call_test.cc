// Two callers in turn on the real kt: one destroys the other's ship, whose
// next call names the killer and starts a fresh ship.

#include <gtest/gtest.h>

#include <functional>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::PtyProcess;

// Limit handed to every Expect, Wait and HangUp below; a prompt that never comes fails its
// assertion instead of leaving the test hanging.
constexpr int kTimeout = 30000;

// Drives the game binary through a pseudo-terminal, one process per call, each run in dir_;
// between calls the tests edit the data file directly to stage the scene the next call meets.
class CombatCallTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeGameFolder(); }
  // Every call starts the same command; who is calling is decided by the drop file written just
  // before the process starts.
  std::vector<std::string> Kt() { return {KT_BINARY, "DORINFO1.DEF"}; }
  // Signs a new caller up with a whole first call: alias, confirmation, no instructions, then a
  // clean quit. Records are handed out in registration order, as the test's record numbers show:
  // the first caller gets 2, the second 3.
  void Register(const std::string& first, const std::string& last, const std::string& alias) {
    testing::WriteLocalDropFile(first, last);
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("-+> ", kTimeout));
    kt.Send(alias + "\r");
    ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? ", kTimeout));
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? ", kTimeout));
    kt.Send("N\r");
    Quit(kt);
  }
  // Sends Q and the Y confirmation together from the main prompt; the farewell line and exit code
  // 0 show the call ended normally rather than by timeout or crash.
  void Quit(PtyProcess& kt) {
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ", kTimeout));
    kt.Send("Q\rY\r");
    ASSERT_TRUE(kt.Expect("Returning to Test BBS...", kTimeout));
    EXPECT_EQ(0, kt.Wait(kTimeout));
  }
  // Read, decode, edit, encode back into the same raw record, write. Used only between calls, when
  // no game process is running.
  void ChangePlayer(int record, const std::function<void(PlayerRecord&)>& change) {
    DataFile f = OpenDataFile();
    Record r = f.ReadRecord(record);
    PlayerRecord p = DecodePlayer(r);
    change(p);
    EncodePlayer(p, r);
    f.WriteRecord(record, r);
  }
  // Reads afresh on each use, so it sees whatever the last finished call wrote.
  PlayerRecord Player(int record) {
    DataFile f = OpenDataFile();
    return DecodePlayer(f.ReadRecord(record));
  }
  testing::ScopedTempDir dir_;
};

TEST_F(CombatCallTest, TheVictimsNextCallNamesTheKillerAndGivesAFreshShip) {
  Register("Ann", "Lee", "Nova Star");   // record 2
  Register("Bob", "Ray", "Red Baron");   // record 3
  // Ann (record 2) has no cloak, fighters or shields, so the single fighter Bob sends is enough to
  // break her defence and destroy the ship.
  ChangePlayer(2, [](PlayerRecord& p) {
    p.Cloak = 0;
    p.Fighters = 0;
    p.Shields = 0;
    p.Credits = 4000;
  });
  // Bob is uncloaked too; the attack prompt naming Nova Star shows both fresh ships start where
  // Bob can reach her.
  ChangePlayer(3, [](PlayerRecord& p) { p.Cloak = 0; });
  {
    testing::WriteLocalDropFile("Bob", "Ray");
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ", kTimeout));
    kt.Send("A\r");
    ASSERT_TRUE(kt.Expect("Attack Nova Star (Y/N)[Y]? ", kTimeout));
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("How many fighters do you wish to use [0]? ", kTimeout));
    kt.Send("1\r");
    ASSERT_TRUE(kt.Expect("Fighters eliminated! Attacking the ship!", kTimeout));
    ASSERT_TRUE(kt.Expect("You destroyed the ship and salvaged the following:", kTimeout));
    Quit(kt);
  }
  // Ann is off-line, yet her record already names record 3 (Bob) as killer and holds sector 0; her
  // new ship is made only at her next call.
  EXPECT_EQ(3, Player(2).KilledBy);
  EXPECT_EQ(0, Player(2).Sector);
  {
    // A dead ship waiting for its owner's next call must still leave the universe consistent.
    DataFile f = OpenDataFile();
    testing::ExpectUniverseConsistent(f, LoadConfig(f, Program::kGame));
  }
  EXPECT_NE(dir_.Slurp("ktmesg.dat").find("  -  Red Baron killed Nova Star"), std::string::npos);
  {
    // Ann's next call opens with her killer's alias before anything else, then initializes a new
    // ship.
    testing::WriteLocalDropFile("Ann", "Lee");
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("Red Baron destroyed your ship!", kTimeout));
    ASSERT_TRUE(kt.Expect("Your ship is being initialized.", kTimeout));
    Quit(kt);
  }
  // After initialization the kill mark is cleared and the ship starts in sector 1 with 1000
  // shields.
  PlayerRecord fresh = Player(2);
  EXPECT_EQ(0, fresh.KilledBy);
  EXPECT_EQ(1, fresh.Sector);
  EXPECT_EQ(1000, fresh.Shields);
}

// A caller who hangs up at a more-prompt in the middle of a mine field finds
// it exploded at his next call, as the newspaper says.
TEST_F(CombatCallTest, HangingUpInAMineFieldLeavesItExploded) {
  Register("Ann", "Lee", "Nova Star");
  // The checks below expect Ann in the mined sector afterwards with fewer than these 30000 shield
  // units.
  ChangePlayer(2, [](PlayerRecord& p) {
    p.Sector = 50;
    p.Shields = 30000;
  });
  int mined = 0;
  {
    DataFile f = OpenDataFile();
    ConfigRecord c = LoadConfig(f, Program::kGame);
    // Takes the first non-zero warp out of sector 50; a zero slot is empty, and a later warp never
    // replaces the first one found.
    for (double w : DecodeSector(f.ReadRecord(c.SectorRecord(50))).Warps)
      if (mined == 0 && w != 0) mined = static_cast<int>(w);
    ASSERT_NE(0, mined);
    Record r = f.ReadRecord(c.SectorRecord(mined));
    SectorRecord s = DecodeSector(r);
    // 30 mines and no fighters, so arriving meets the mines directly instead of the fighter
    // encounter menu.
    s.Mines = 30;
    s.Fighters = 0;
    EncodeSector(s, r);
    f.WriteRecord(c.SectorRecord(mined), r);
  }
  testing::WriteLocalDropFile("Ann", "Lee");
  {
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ", kTimeout));
    kt.Send("M\r");
    ASSERT_TRUE(kt.Expect("Move to which sector? ", kTimeout));
    kt.Send(std::to_string(mined) + "\r");
    ASSERT_TRUE(kt.Expect("** Sector is Mined!! **", kTimeout)) << kt.Output();
    ASSERT_TRUE(kt.Expect("[ENTER] for more", kTimeout)) << kt.Output();
    // Hanging up at the more-prompt means the last blast's line never reaches the terminal.
    EXPECT_NE(-1, kt.HangUp(kTimeout));
    EXPECT_EQ(std::string::npos, kt.Output().find("There are 1 mines here!"));
  }
  DataFile f = OpenDataFile();
  ConfigRecord c = LoadConfig(f, Program::kGame);
  // Yet every mine is gone and Ann's record stands in the mined sector: the field was finished
  // after the hangup.
  EXPECT_EQ(0, DecodeSector(f.ReadRecord(c.SectorRecord(mined))).Mines);
  const PlayerRecord p = DecodePlayer(f.ReadRecord(2));
  EXPECT_EQ(mined, p.Sector);
  EXPECT_LT(p.Shields, 30000);
  // The newspaper carries the final shield value; the cast prints it as a whole number, which
  // std::to_string of a double would not.
  EXPECT_NE(dir_.Slurp("ktmesg.dat").find("Shields reduced to " + std::to_string(static_cast<long>(p.Shields)) +
                                           " units!"),
            std::string::npos);
}

TEST_F(CombatCallTest, HostileFightersHoldTheCallerInTheEncounterMenu) {
  Register("Ann", "Lee", "Nova Star");
  // Ann carries 3 mines into sector 50, which gets 40 fighters of owner -2 and no mines of its
  // own.
  ChangePlayer(2, [](PlayerRecord& p) {
    p.Sector = 50;
    p.Mines = 3;
  });
  {
    DataFile f = OpenDataFile();
    ConfigRecord c = LoadConfig(f, Program::kGame);
    Record r = f.ReadRecord(c.SectorRecord(50));
    SectorRecord s = DecodeSector(r);
    s.Fighters = 40;
    s.FighterOwner = -2;
    s.Mines = 0;
    EncodeSector(s, r);
    f.WriteRecord(c.SectorRecord(50), r);
  }
  testing::WriteLocalDropFile("Ann", "Lee");
  PtyProcess kt(Kt(), dir_.path().string());
  // The call starts in the guarded sector, so the encounter comes before any main prompt.
  ASSERT_TRUE(kt.Expect("You have to defeat the fighters before you can enter this sector.", kTimeout));
  ASSERT_TRUE(kt.Expect("Option? (A,B,D,I,Q,R,S,T,?=Help):? ", kTimeout));
  kt.Send("?\r");
  ASSERT_TRUE(kt.Expect("B - <B>ribe Fighters", kTimeout));
  ASSERT_TRUE(kt.Expect("Option? ", kTimeout));
  // An answer of two option letters is refused and the menu asks again.
  kt.Send("AB\r");
  ASSERT_TRUE(kt.Expect("Invalid command.", kTimeout));
  ASSERT_TRUE(kt.Expect("Option? ", kTimeout));
  kt.Send("D\r");
  ASSERT_TRUE(kt.Expect("You have 3 mines. Drop how many? [0] -=>", kTimeout));
  kt.Send("2\r");
  ASSERT_TRUE(kt.Expect("Sector 50 is now mined!", kTimeout));
  // Back to the arrival checks: the layer is spared his mines, not the fighters.
  ASSERT_TRUE(kt.Expect("You have to defeat the fighters before you can enter this sector.", kTimeout));
  ASSERT_TRUE(kt.Expect("Option? ", kTimeout));
  kt.Send("Q\rY\r");
  ASSERT_TRUE(kt.Expect("Returning to Test BBS...", kTimeout));
  EXPECT_EQ(0, kt.Wait(kTimeout));
  // The layer's fresh field never went off: 1 mine stays aboard and 2 lie in the sector.
  EXPECT_EQ(std::string::npos, kt.Output().find("Sector is Mined"));
  EXPECT_EQ(1, Player(2).Mines);
  DataFile f = OpenDataFile();
  ConfigRecord c = LoadConfig(f, Program::kGame);
  EXPECT_EQ(2, DecodeSector(f.ReadRecord(c.SectorRecord(50))).Mines);
}

}  // namespace
}  // namespace kt
