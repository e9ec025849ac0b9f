// KTSYSOP while the game is in use: the writing commands refuse and write
// nothing; the reading ones work.

#include <gtest/gtest.h>

#include <cstdlib>

#include "gamedata/game_lock.h"
#include "tests/pty_process.h"
#include "tests/sysop_fixture.h"

namespace kt {
namespace {

using testing::SysopGameTest;
using testing::SysopRun;

// Player 2 is given a ports-owned count of 4 while owning no port, and player 3 is marked dead
// (killed-by -1) with sector 0, so the records hold faults for check to report and for mend to
// fix.
class SysopInUseTest : public SysopGameTest {
 protected:
  void SetUp() override {
    SysopGameTest::SetUp();
    AddPlayer(2, "Nova Star", "Ann", "Lee", 10);
    AddPlayer(3, "Rex Ray", "Bob", "Ray", 11);
    SetField(3, player_field::kKilledBy, -1);
    SetField(3, player_field::kSector, 0);
    SetField(2, player_field::kPortsOwned, 4);  // something for mend to do
    // Closes the fixture's own handle on ktdata.dat, so the tests reach the files only through
    // KTSYSOP runs and whole-file reads.
    file_.Close();
  }
};

TEST_F(SysopInUseTest, WritingCommandsRefuseAndReadingOnesWork) {
  // The lock is taken on the current directory, which these tests use as the game folder; while
  // `caller` holds it, KTSYSOP must see the game as in use.
  auto caller = GameLock::TryTake(".");  // a caller on another node
  ASSERT_TRUE(caller);
  const std::string data = dir_->Slurp("ktdata.dat");
  const std::string names = dir_->Slurp("ktname.dat");
  const std::string news = dir_->Slurp("ktmesg.dat");
  // The list includes commands given --yes, which skip the prompt, so the refusal has to come from
  // the lock check and not from an unanswered question; each must exit 1 with the same one-line
  // message.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"mend", "--yes"}, {"set", "2", "fighters", "9"}, {"delete", "2", "--yes"}, {"revive", "3"}}) {
    SysopRun run = Sysop(args);
    EXPECT_EQ(1, run.status) << args[0];
    EXPECT_EQ("KTSYSOP: the game is in use (a caller or another program); nothing was changed.\n", run.err);
  }
  EXPECT_EQ(data, dir_->Slurp("ktdata.dat"));
  EXPECT_EQ(names, dir_->Slurp("ktname.dat"));
  EXPECT_EQ(news, dir_->Slurp("ktmesg.dat"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"players"}, {"player", "2"}, {"sector", "1"}, {"port", "1"}, {"planet", "1"}, {"team", "1"},
           {"export", "--json"}, {"stats"}}) {
    SysopRun run = Sysop(args);
    EXPECT_EQ(0, run.status) << args[0] << run.err;
  }
  // check also runs under the lock; its status 1 here comes from the planted port count, which
  // shows it read the real records rather than refusing.
  SysopRun check = Sysop({"check"});
  EXPECT_EQ(1, check.status);
  EXPECT_TRUE(Has(check.out, "player 2 counts 4 ports but owns 0")) << check.out;
  // Releasing the lock lets the same mend that was refused above exit 0.
  caller.reset();
  EXPECT_EQ(0, Sysop({"mend", "--yes"}).status);
}

// Runs the game binary itself under a pseudo terminal, with a drop file for Ann Lee, so the lock
// is held by a real call and not by the test.
TEST_F(SysopInUseTest, DuringARealCall) {
  testing::WriteLocalDropFile("Ann", "Lee");
  testing::PtyProcess call({KT_BINARY, "DORINFO1.DEF"}, dir_->path().string());
  // Waiting for the main command prompt makes sure the call is under way before KTSYSOP runs.
  ASSERT_TRUE(call.Expect("Main Command (?=Help)? ")) << call.Output();
  // Runs the separate KTSYSOP binary through the shell, with output sent to files in the current
  // directory. It returns the exit status, or -1 when the process did not exit normally.
  auto status = [](const std::string& words) {
    const int raw = std::system((std::string(KTSYSOP_BINARY) + " " + words + " >out.txt 2>err.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(0, status("players"));
  EXPECT_TRUE(Has(dir_->Slurp("out.txt"), "Nova Star")) << dir_->Slurp("out.txt");
  EXPECT_EQ(1, status("set 2 credits 5"));
  EXPECT_EQ("KTSYSOP: the game is in use (a caller or another program); nothing was changed.\n", dir_->Slurp("err.txt"));
  // Q then Y ends the call; once the game has exited with 0, the same set that was refused
  // succeeds.
  call.Send("Q\rY\r");
  EXPECT_EQ(0, call.Wait());
  EXPECT_EQ(0, status("set 2 credits 5"));
}

}  // namespace
}  // namespace kt
