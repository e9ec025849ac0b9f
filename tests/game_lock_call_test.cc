// The game in use, with the real programs: in one-caller mode a second
// caller is turned away at once with nothing written, and KTCONFIG and
// KT-INIT change nothing while the game is in use.

#include <gtest/gtest.h>

#include "gamedata/game_lock.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr int kDeadlineMs = 30000;

class GameInUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
  }
  ScopedTempDir dir_;
};

TEST_F(GameInUseTest, InOneCallerModeTheSecondCallerIsTurnedAwayAndTheFirstPlaysOn) {
  testing::WriteLocalDropFile("Bob", "Ray", "DORINFO2.DEF");
  PtyProcess first({KT_BINARY, "--one-caller", "DORINFO1.DEF"}, dir_.path().string());
  ASSERT_TRUE(first.Expect("-+> ", kDeadlineMs));  // Ann is in the game, at her alias question
  const std::string data_before = dir_.Slurp("ktdata.dat");
  const std::string names_before = dir_.Slurp("ktname.dat");

  PtyProcess second({KT_BINARY, "DORINFO2.DEF", "--one-caller"}, dir_.path().string());
  EXPECT_TRUE(second.Expect("Someone else is in the game right now.", kDeadlineMs));
  EXPECT_TRUE(second.Expect("Please try again in a few minutes.", kDeadlineMs));
  EXPECT_EQ(1, second.Wait(kDeadlineMs));
  EXPECT_EQ(data_before, dir_.Slurp("ktdata.dat"));
  EXPECT_EQ(names_before, dir_.Slurp("ktname.dat"));

  first.Send("Nova Star\r");
  ASSERT_TRUE(first.Expect("Is this OK (Y/[N])? ", kDeadlineMs));
  first.Send("Y\r");
  ASSERT_TRUE(first.Expect("Do you want instructions (Y/N) [N]? ", kDeadlineMs));
  first.Send("N\r");
  ASSERT_TRUE(first.Expect("Main Command (?=Help)? ", kDeadlineMs));
  first.Send("Q\rY\r");
  ASSERT_TRUE(first.Expect("Returning to Test BBS...", kDeadlineMs));
  EXPECT_EQ(0, first.Wait(kDeadlineMs));
  // The game is free again.
  EXPECT_TRUE(GameLock::TryTake(".").has_value());
}

TEST_F(GameInUseTest, SysopToolsChangeNothingWhileTheGameIsInUse) {
  auto holder = GameLock::TryTake(".");  // as a caller on another node
  ASSERT_TRUE(holder);
  const std::string data_before = dir_.Slurp("ktdata.dat");
  {
    PtyProcess editor({KTCONFIG_BINARY}, dir_.path().string());
    EXPECT_TRUE(editor.Expect("The game is in use right now", kDeadlineMs));
    EXPECT_EQ(1, editor.Wait(kDeadlineMs));
  }
  {
    PtyProcess init({KT_INIT_BINARY}, dir_.path().string());
    EXPECT_TRUE(init.Expect("The game is in use right now", kDeadlineMs));
    EXPECT_EQ(1, init.Wait(kDeadlineMs));
  }
  EXPECT_EQ(data_before, dir_.Slurp("ktdata.dat"));
}

TEST_F(GameInUseTest, DamagedDataFileIsRefusedByEveryProgramAndNeverGrows) {
  // A data file cut to its first record: kt and KTCONFIG refuse it with one
  // line and leave it exactly as it is.
  dir_.Write("ktdata.dat", dir_.Slurp("ktdata.dat").substr(0, 137));
  const std::string before = dir_.Slurp("ktdata.dat");
  {
    PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, dir_.path().string());
    EXPECT_TRUE(kt.Expect("ktdata.dat is damaged: record 1 names 1426 records but the file holds 1.", kDeadlineMs));
    EXPECT_NE(-1, kt.Wait(kDeadlineMs));
    EXPECT_EQ(std::string::npos, kt.Output().find("Welcome Ann!"));
  }
  {
    PtyProcess editor({KTCONFIG_BINARY}, dir_.path().string());
    EXPECT_TRUE(editor.Expect("ktdata.dat is damaged:", kDeadlineMs));
    editor.Send("H");
    EXPECT_EQ(1, editor.Wait(kDeadlineMs));
  }
  EXPECT_EQ(before, dir_.Slurp("ktdata.dat"));
  EXPECT_FALSE(dir_.Exists("ktdata.jnl"));
}

}  // namespace
}  // namespace kt
