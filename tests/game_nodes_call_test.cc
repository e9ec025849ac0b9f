// Several callers in one universe at once, with the real programs on
// pseudo-terminals: all get in and see each other, the same player is on
// one node only, the maintenance run waits for the last caller and turns
// new ones away, Genesis on one node ends the others' calls in order, and
// an idle node reads nothing of the data file while nothing changes.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/new_player.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr int kDeadlineMs = testing::kPatienceMs;
constexpr const char* kMainPrompt = "Main Command (?=Help)? ";

struct Caller {
  const char* first;
  const char* last;
  const char* alias;
  const char* drop_file;
};
const Caller kCallers[] = {
    {"Ann", "Lee", "Nova Star", "DORINFO1.DEF"},
    {"Bob", "Ray", "Dark Moon", "DORINFO2.DEF"},
    {"Cy", "Fox", "Red Comet", "DORINFO3.DEF"},
    {"Di", "Orr", "Ice Giant", "DORINFO4.DEF"},
};

int PlayerWithAlias(const std::string& alias) {
  DataFile f = OpenDataFile();
  const ConfigRecord c = LoadConfig(f, Program::kGame);
  for (int r = 2; r <= c.LastPlayerRecord(); ++r)
    if (DecodePlayer(f.ReadRecord(r)).Alias == alias) return r;
  return 0;
}

// Changes a field of player `alias` as another node would: under the action lock.
void SetPlayerNumber(const std::string& alias, int offset, double value) {
  std::optional<GameLock> node = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(node);
  node->TakeAction();
  DataFile f = OpenDataFile();
  f.SetChangeMark(node->Changes());
  f.SetNumber(PlayerWithAlias(alias), offset, value);
}

class NodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    for (const Caller& c : kCallers) testing::WriteLocalDropFile(c.first, c.last, c.drop_file);
  }
  std::unique_ptr<PtyProcess> Start(const Caller& c) {
    return std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, c.drop_file}, dir_.path().string());
  }
  // A new player takes his alias and reaches the main prompt.
  std::unique_ptr<PtyProcess> Enter(const Caller& c) {
    auto kt = Start(c);
    EXPECT_TRUE(kt->Expect("-+> ", kDeadlineMs)) << kt->Output();
    testing::AnswerNewPlayerQuestions(*kt, std::string(c.alias));
    return kt;
  }
  void Quit(PtyProcess& kt) {
    kt.Send("Q\rY\r");
    EXPECT_TRUE(kt.Expect("Returning to Test BBS...", kDeadlineMs)) << kt.Output();
    EXPECT_EQ(0, kt.Wait(kDeadlineMs));
  }
  void ExpectConsistent() {
    DataFile f = OpenDataFile();
    testing::ExpectUniverseConsistent(f, LoadConfig(f, Program::kGame));
  }
  ScopedTempDir dir_;
};

TEST_F(NodesTest, CallersOnSeveralNodesPlayAtOnceAndSeeEachOther) {
  // New ships start cloaked; these callers switched their cloaks off.
  auto ann = Enter(kCallers[0]);
  SetPlayerNumber("Nova Star", player_field::kCloak, 0);
  auto bob = Enter(kCallers[1]);
  // Bob arrives where Ann is: he sees her ship. When his ship shows, she,
  // idle at her prompt, is told within moments.
  EXPECT_NE(std::string::npos, bob->Output().find("    Nova Star - Fighters:")) << bob->Output();
  SetPlayerNumber("Dark Moon", player_field::kCloak, 0);
  EXPECT_TRUE(ann->Expect("Dark Moon has arrived in this sector.", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  ann->Send("\r");
  EXPECT_TRUE(ann->Expect("    Dark Moon - Fighters:", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  auto cy = Enter(kCallers[2]);
  SetPlayerNumber("Red Comet", player_field::kCloak, 0);
  EXPECT_TRUE(bob->Expect("Red Comet has arrived in this sector.", kDeadlineMs)) << bob->Output();
  Quit(*ann);
  Quit(*bob);
  Quit(*cy);
  ExpectConsistent();
}

// The reads of ktdata.dat (anyone's: inotify) during `ms` milliseconds.
int DataFileReadsDuring(int ms) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(::inotify_add_watch(watch, "ktdata.dat", IN_ACCESS), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  int reads = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len))
      ++reads;
  ::close(watch);
  return reads;
}

TEST_F(NodesTest, AnIdleNodeReadsNothingWhileNothingThatConcernsItChanges) {
  auto ann = Enter(kCallers[0]);  // at the main prompt
  // The call's start settles (its first waits write the web pages, if any).
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // She idles: her node wakes every second and looks at the change mark only.
  EXPECT_EQ(0, DataFileReadsDuring(2500));
  {
    // Another node changes a port: no news for her, nothing to read.
    std::optional<GameLock> node = GameLock::Enter(".", nullptr);
    ASSERT_TRUE(node);
    node->TakeAction();
    DataFile f = OpenDataFile();
    f.SetChangeMark(node->Changes());
    const int port = LoadConfig(f, Program::kGame).LastSectorRecord() + 1;
    f.WriteRecord(port, f.ReadRecord(port));
  }
  EXPECT_EQ(0, DataFileReadsDuring(2500));
  Quit(*ann);
}

TEST_F(NodesTest, ThePlayerIsInTheGameOnOneNodeOnly) {
  auto ann = Enter(kCallers[0]);
  const std::string before = dir_.Slurp("ktdata.dat");
  PtyProcess again({KT_BINARY, kCallers[0].drop_file}, dir_.path().string());
  EXPECT_TRUE(again.Expect("You are already in the game on another node.", kDeadlineMs)) << again.Output();
  EXPECT_EQ(1, again.Wait(kDeadlineMs));
  EXPECT_EQ(before, dir_.Slurp("ktdata.dat"));
  Quit(*ann);
  // Once she has left, she may call again.
  PtyProcess later({KT_BINARY, kCallers[0].drop_file}, dir_.path().string());
  EXPECT_TRUE(later.Expect(kMainPrompt, kDeadlineMs)) << later.Output();
  Quit(later);
}

TEST_F(NodesTest, MaintenanceWaitsForTheLastCallerAndTurnsNewOnesAway) {
  auto ann = Enter(kCallers[0]);
  auto bob = Enter(kCallers[1]);
  PtyProcess maint({KTMAINT_BINARY, "--wait", "10"}, dir_.path().string());
  ASSERT_TRUE(maint.Expect("waiting for it to end", kDeadlineMs)) << maint.Output();

  PtyProcess cy({KT_BINARY, kCallers[2].drop_file}, dir_.path().string());
  EXPECT_TRUE(cy.Expect("The daily maintenance is running right now.", kDeadlineMs)) << cy.Output();
  EXPECT_TRUE(cy.Expect("Please come back in a few minutes.", kDeadlineMs));
  EXPECT_EQ(1, cy.Wait(kDeadlineMs));
  {
    PtyProcess editor({KTCONFIG_BINARY}, dir_.path().string());
    EXPECT_TRUE(editor.Expect("The game is in use right now", kDeadlineMs)) << editor.Output();
    EXPECT_EQ(1, editor.Wait(kDeadlineMs));
  }
  // The callers inside play on meanwhile.
  ann->Send("I\r");
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  Quit(*ann);
  Quit(*bob);
  EXPECT_EQ(0, maint.Wait(kDeadlineMs)) << maint.Output();
  ExpectConsistent();
}

TEST_F(NodesTest, GenesisOnOneNodeEndsTheOtherCallsBeforeTheNewUniverseIsBuilt) {
  {
    DataFile f = OpenDataFile();
    f.SetNumber(1, config_field::kGenesisPorts, 300);
  }
  auto ann = Enter(kCallers[0]);
  std::vector<std::unique_ptr<PtyProcess>> others;
  for (int i = 1; i <= 3; ++i) others.push_back(Enter(kCallers[i]));
  {
    // As a node does it, the callers being in.
    std::optional<GameLock> node = GameLock::Enter(".", nullptr);
    ASSERT_TRUE(node);
    node->TakeAction();
    DataFile f = OpenDataFile();
    f.SetChangeMark(node->Changes());
    f.SetNumber(PlayerWithAlias("Nova Star"), player_field::kPortsOwned, 300);
  }
  // One of them is in the middle of a question when the universe ends.
  others[2]->Send("Q\r");
  ASSERT_TRUE(others[2]->Expect("Are you sure (Y/N)? ", kDeadlineMs));

  ann->Send("G\r");
  ASSERT_TRUE(ann->Expect("Are you that Trader Nova Star [y/N]", kDeadlineMs)) << ann->Output();
  ann->Send("Y\r");
  for (auto& other : others) {
    EXPECT_TRUE(other->Expect("The universe is being re-created...", kDeadlineMs)) << other->Output();
    EXPECT_TRUE(other->Expect("Returning to Test BBS...", kDeadlineMs)) << other->Output();
    EXPECT_EQ(0, other->Wait(kDeadlineMs));
  }
  EXPECT_TRUE(ann->Expect("Initialization completed sucessfully!", kDeadlineMs)) << ann->Output();
  EXPECT_EQ(0, ann->Wait(kDeadlineMs));

  // A whole new universe with every player record free.
  DataFile f = OpenDataFile();
  const ConfigRecord c = LoadConfig(f, Program::kGame);
  EXPECT_EQ(c.LastPlanetRecord(), f.RecordCount());
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) EXPECT_TRUE(DecodePlayer(f.ReadRecord(r)).IsFree()) << r;
  testing::ExpectUniverseConsistent(f, c);
  // The game is open again.
  auto later = Enter(kCallers[1]);
  Quit(*later);
}

}  // namespace
}  // namespace kt
