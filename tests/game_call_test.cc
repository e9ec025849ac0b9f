// The real kt program, a whole local call at a time, on a universe made by
// the real KT-INIT, driven through a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

// Each test gets its own ScopedTempDir, a game folder and a local drop file for the caller Ann
// Lee.
class GameCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
  }
  std::vector<std::string> Kt(const char* faketime_offset = nullptr) {
    std::vector<std::string> argv;
    // Under faketime the game sees its clock shifted by the offset, so "+1d" makes the call fall
    // on the next day.
    if (faketime_offset) argv = {"faketime", "-f", faketime_offset};
    argv.push_back(KT_BINARY);
    argv.push_back("DORINFO1.DEF");
    return argv;
  }
  PlayerRecord Player(int record) {
    // The data file is opened anew for each read, between calls of the program.
    DataFile f = OpenDataFile();
    return DecodePlayer(f.ReadRecord(record));
  }
  void SetTurns(int record, double turns) {
    // Decodes the player, changes only TurnsLeft and encodes back over the same stored record.
    DataFile f = OpenDataFile();
    Record r = f.ReadRecord(record);
    PlayerRecord p = DecodePlayer(r);
    p.TurnsLeft = turns;
    EncodePlayer(p, r);
    f.WriteRecord(record, r);
  }
  // The first call: the alias dialogue, then sector 1.
  void Register(PtyProcess& kt) {
    ASSERT_TRUE(kt.Expect("Welcome Ann!"));
    ASSERT_TRUE(kt.Expect("-+> "));
    kt.Send("Nova Star\r");
    ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? "));
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Entering a new player..."));
    ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? "));
    kt.Send("N\r");
  }
  void Quit(PtyProcess& kt) {
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? "));
    // Quit and its confirmation are sent in one write.
    kt.Send("Q\rY\r");
    ASSERT_TRUE(kt.Expect("Returning to Test BBS..."));
    // The program must end with exit status 0 after the farewell.
    EXPECT_EQ(0, kt.Wait());
  }
  ScopedTempDir dir_;
};

TEST_F(GameCallTest, NewcomerRegistersMovesAndQuitsWithTheScoreboard) {
  PtyProcess kt(Kt(), dir_.path().string());
  ASSERT_TRUE(kt.Expect("Initializing..."));
  Register(kt);
  ASSERT_TRUE(kt.Expect("Sector: 1"));
  ASSERT_TRUE(kt.Expect("Port: Earth, Selling: Equ"));
  ASSERT_TRUE(kt.Expect("Warps lead to: 2, 3, 4, 5, 6, 7"));
  ASSERT_TRUE(kt.Expect("Main Command (?=Help)? "));
  // The command and its sector are typed together on one line.
  kt.Send("MOVE;3\r");
  ASSERT_TRUE(kt.Expect("Main Command (?=Help)? "));
  // "NO" is typed as a command to check that it is rejected as invalid.
  kt.Send("NO\r");
  ASSERT_TRUE(kt.Expect("Invalid command."));
  ASSERT_TRUE(kt.Expect("Main Command (?=Help)? "));
  kt.Send("C\r");
  ASSERT_TRUE(kt.Expect("Computer command (?=help)? "));
  // Computer command 10 asks for the shortest path, here from sector 3 to sector 1.
  kt.Send("10\r3\r1\r");
  ASSERT_TRUE(kt.Expect("The shortest path from sector 3 to sector 1 is:"));
  ASSERT_TRUE(kt.Expect("Course will take 1 turns."));
  ASSERT_TRUE(kt.Expect("Computer command (?=help)? "));
  // Computer command 3 sets a course to sector 1, and Y engages the autopilot.
  kt.Send("3\r1\rY\r");
  ASSERT_TRUE(kt.Expect("Autopilot Engaged."));
  ASSERT_TRUE(kt.Expect("<Computer deactivated>"));
  ASSERT_TRUE(kt.Expect("Move to which sector?  1"));
  Quit(kt);
  EXPECT_NE(kt.Output().find("K o r v e x   T r a d e r   S c o r e b o a r d"), std::string::npos);

  PlayerRecord p = Player(2);
  EXPECT_EQ("Nova Star", p.Alias);
  // A black hole on the way can change the turn count, so only an upper bound is checked here.
  EXPECT_LE(p.TurnsLeft, 498);
  DataFile f = OpenDataFile();
  ConfigRecord c = LoadConfig(f, Program::kGame);
  // LastCallDay must be today's day number counted from the configuration's base year.
  EXPECT_EQ(DayNumber(c.BaseYear(), SystemClock().Today()), p.LastCallDay);
  // Without a black hole the trip is exact: 500 turns minus one for the move to 3 and one for the
  // autopilot's move back leaves 498.
  if (kt.Output().find("BLACK HOLE") == std::string::npos) {
    EXPECT_EQ(1, p.Sector);  // moved to 3, then flown back by the autopilot
    EXPECT_EQ(3, p.PreviousSector);
    EXPECT_EQ(498, p.TurnsLeft);
  }
  EXPECT_NE(dir_.Slurp("KTSCORE.ASC").find("Nova Star"), std::string::npos);
  // ktname.dat holds the real name and then the alias split into words, comma-separated and ended
  // with CRLF.
  EXPECT_NE(dir_.Slurp("ktname.dat").find("Ann,Lee,Nova,Star\r\n"), std::string::npos);
}

TEST_F(GameCallTest, TurnsAreRefilledOnlyOnTheNextDay) {
  {
    PtyProcess kt(Kt(), dir_.path().string());
    Register(kt);
    Quit(kt);
  }
  // Lowers the stored turns between calls, so the next call shows whether they were refilled.
  SetTurns(2, 123);
  {
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("You have been on today."));
    ASSERT_TRUE(kt.Expect("You have 123 turns left."));
    Quit(kt);
  }
  // A second call on the same day leaves the turns as they were.
  EXPECT_EQ(123, Player(2).TurnsLeft);
  {
    // One day later the turns are refilled to the daily 500.
    PtyProcess kt(Kt("+1d"), dir_.path().string());
    ASSERT_TRUE(kt.Expect("You have 500 turns left."));
    Quit(kt);
  }
  EXPECT_EQ(500, Player(2).TurnsLeft);
  // A count above the daily amount, two days later, is shown as it is and not lowered to 500.
  SetTurns(2, 700);
  {
    PtyProcess kt(Kt("+2d"), dir_.path().string());
    ASSERT_TRUE(kt.Expect("You have 700 turns left."));
    Quit(kt);
  }
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

// Every entry of the game folder, by name.
std::set<std::string> FolderNames(const std::filesystem::path& dir) {
  std::set<std::string> names;
  // Only top-level names are collected; the sorted set makes two listings comparable with ==.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A sysop's old game has its files in capitals: every program uses them and
// creates no second, lower-case file. The caller's Backspace (DEL or Ctrl-H)
// leaves the alias as his screen shows it.
TEST_F(GameCallTest, FilesInCapitalsAreUsedByEveryProgram) {
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::rename(entry.path(), dir_.path() / upper);
  }
  // An empty radio file is added, so every game file starts out in capitals.
  dir_.Write("KTRMSG.DAT", "");
  std::set<std::string> names = FolderNames(dir_.path());
  ASSERT_TRUE(names.count("KTDATA.DAT") && names.count("KTNAME.DAT") && names.count("KTMESG.DAT"));
  {
    PtyProcess kt(Kt(), dir_.path().string());
    ASSERT_TRUE(kt.Expect("Welcome Ann!"));
    ASSERT_TRUE(kt.Expect("-+> "));
    // The literal is split so \x7f is not read together with the following "a" as one hex escape.
    // DEL erases "x" from "Novx", and later Ctrl-H erases the "x" of "Stx", which leaves "Nova
    // Star".
    kt.Send("Novx\x7f" "a Stx\b" "ar\r");
    ASSERT_TRUE(kt.Expect("Ann Lee a.k.a. Nova Star"));
    ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? "));
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? "));
    kt.Send("N\r");
    Quit(kt);
  }
  names.insert("KTSCORE.ASC");  // the bulletin the call writes, by the name in the settings
  // The only new entry is the scoreboard, so no lower-case twin of any file was created.
  EXPECT_EQ(FolderNames(dir_.path()), names);
  EXPECT_NE(dir_.Slurp("KTNAME.DAT").find("Ann,Lee,Nova,Star\r\n"), std::string::npos);
  EXPECT_NE(dir_.Slurp("KTSCORE.ASC").find("Nova Star"), std::string::npos);

  // KTCONFIG gets "X" on stdin with its output discarded. It must exit with 0 and change no file
  // names.
  ASSERT_EQ(std::system((std::string("printf 'X' | '") + KTCONFIG_BINARY + "' >/dev/null").c_str()), 0);
  EXPECT_EQ(FolderNames(dir_.path()), names);
  // KT-INIT gets "Y" and an empty line on stdin and must exit with 0.
  ASSERT_EQ(std::system((std::string("printf 'Y\\n\\n' | '") + KT_INIT_BINARY + "' >/dev/null").c_str()), 0);
  names.erase("KTRMSG.DAT");  // a new universe starts without radio messages
  std::set<std::string> after = FolderNames(dir_.path());
  // The old game's files are kept by their own names in a dated folder.
  const auto backup = std::find_if(after.begin(), after.end(), [](const std::string& n) { return n.starts_with("backup-"); });
  ASSERT_NE(backup, after.end());
  EXPECT_NE(dir_.Slurp(*backup + "/KTNAME.DAT").find("Ann,Lee,Nova,Star\r\n"), std::string::npos);
  // The backup folder is taken out of the listing so the rest can be compared with the names
  // expected.
  after.erase(backup);
  EXPECT_EQ(after, names);
  // The new universe's alias file, written under the capital name, holds only the dummy line.
  EXPECT_EQ(dir_.Slurp("KTNAME.DAT"), "Dummy,Dummy,Dummy,Dummy\r\n");  // the new universe's files
}

}  // namespace
}  // namespace kt
