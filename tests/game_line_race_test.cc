// One caller's line holds no other node: a caller whose client stops
// reading, or streams keys, and a node waiting for the action lock, with the
// real program on sockets; and the sysop's programs that need the game reach
// a caller at any question, the alias prompt included.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/game_lock.h"
#include "tests/game_folder.h"
#include "tests/patience.h"
#include "tests/pty_child.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ChildProcess;
using testing::LineKindForTest;
using testing::ScopedTempDir;

constexpr int kDeadlineMs = testing::kPatienceMs;
// Another node's answer to a key comes within this, however busy the machine;
// a node held off by a caller's line waits for the whole of it.
constexpr int kAnswerMs = 2000;
constexpr const char* kMainPrompt = "Main Command (?=Help)? ";
constexpr const char* kAliasPrompt = "-+> ";

using Clock = std::chrono::steady_clock;

// Reads `kt` until `needle` comes after what was read before; the time it took.
std::optional<int> ReadNew(ChildProcess& kt, const std::string& needle, int timeout_ms) {
  const size_t from = kt.output().size();
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(timeout_ms);
  while (kt.output().find(needle, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !kt.ReadSome(static_cast<int>(left))) {
      if (kt.output().find(needle, from) != std::string::npos) break;
      return std::nullopt;
    }
  }
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LineRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    // Two remote callers on COM1 of their nodes.
    dir_.Write("DORINFO1.DEF", "Test BBS\r\nSam\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nANN\r\nLEE\r\nHere\r\n0\r\n100\r\n60\r\n");
    dir_.Write("DORINFO2.DEF", "Test BBS\r\nSam\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nBOB\r\nRAY\r\nHere\r\n0\r\n100\r\n60\r\n");
  }
  std::unique_ptr<ChildProcess> Start(const char* drop_file, std::vector<std::string> options = {},
                                      LineKindForTest kind = LineKindForTest::kSocket) {
    options.insert(options.begin(), KT_BINARY);
    options.push_back(drop_file);
    return std::make_unique<ChildProcess>(kind, options, dir_.path().string());
  }
  // A new player takes his alias and reaches the main prompt.
  std::unique_ptr<ChildProcess> Enter(const char* drop_file, const std::string& alias,
                                      std::vector<std::string> options = {},
                                      LineKindForTest kind = LineKindForTest::kSocket) {
    auto kt = Start(drop_file, std::move(options), kind);
    EXPECT_TRUE(kt->ReadUntil(kAliasPrompt, kDeadlineMs)) << kt->output();
    kt->Write(alias + "\r");
    EXPECT_TRUE(ReadNew(*kt, "Is this OK (Y/[N])? ", kDeadlineMs)) << kt->output();
    kt->Write("Y\r");
    EXPECT_TRUE(ReadNew(*kt, "Do you want instructions (Y/N) [N]? ", kDeadlineMs)) << kt->output();
    kt->Write("N\r");
    EXPECT_TRUE(ReadNew(*kt, kMainPrompt, kDeadlineMs)) << kt->output();
    return kt;
  }
  // Bob's node answers each of a few commands in time.
  void ExpectPromptAnswers(ChildProcess& bob) {
    for (int i = 0; i < 5; ++i) {
      bob.Write("I\r");
      const std::optional<int> took = ReadNew(bob, kMainPrompt, kDeadlineMs);
      ASSERT_TRUE(took) << bob.output();
      EXPECT_LT(*took, kAnswerMs) << "answer " << i;
    }
  }
  ScopedTempDir dir_;
};

TEST_F(LineRaceTest, ACallerWhoStopsReadingHoldsNoOtherNode) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  auto bob = Enter("DORINFO2.DEF", "Dark Moon");
  // Ann's client reads nothing more while her node has far more to send
  // than her line holds.
  std::string keys;
  for (int i = 0; i < 3000; ++i) keys += "I\r";
  ann->Write(keys);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ExpectPromptAnswers(*bob);
  // Her line was full all along (her answers are far more than it holds),
  // and she gets every one of them once she reads again.
  int unread = 0;
  ASSERT_EQ(0, ::ioctl(ann->fd(), FIONREAD, &unread));
  EXPECT_GT(unread, 0);
  const auto end = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (Count(ann->output(), "[ Info ]") < 3000 && Clock::now() < end) ann->ReadSome(1000);
  EXPECT_EQ(3000u, Count(ann->output(), "[ Info ]"));
  EXPECT_GT(ann->output().size(), 1000000u);
  ann->CloseLine();
  EXPECT_TRUE(ann->WaitExit(kDeadlineMs));
  ExpectPromptAnswers(*bob);
}

TEST_F(LineRaceTest, ACallerStreamingKeysHoldsNoOtherNode) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  auto bob = Enter("DORINFO2.DEF", "Dark Moon");
  std::atomic<bool> stop{false};
  // Ann's client sends keys faster than her node takes them, and reads.
  std::thread stream([&] {
    std::string burst;
    for (int i = 0; i < 64; ++i) burst += "I\r";
    const auto end = Clock::now() + std::chrono::seconds(40);
    while (!stop && Clock::now() < end) {
      [[maybe_unused]] const ssize_t sent = ::send(ann->fd(), burst.data(), burst.size(), MSG_DONTWAIT);
      ann->ReadSome(1);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ExpectPromptAnswers(*bob);
  stop = true;
  stream.join();
}

TEST_F(LineRaceTest, ACallerTypingAheadWhileNobodyReadsHisConsoleHoldsNoOtherNode) {
  // Ann calls over TCP; her node's console is a terminal nobody reads, and
  // it shows everything she is sent (the game's local echo is on).
  auto ann = Enter("DORINFO1.DEF", "Nova Star", {}, LineKindForTest::kTcpUnreadConsole);
  auto bob = Enter("DORINFO2.DEF", "Dark Moon", {}, LineKindForTest::kTcp);
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += "I\r";
  ann->Write(keys);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop && Count(ann->output(), "[ Info ]") < 1000) ann->ReadSome(100);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectPromptAnswers(*bob);
  // Her own call goes on as well: every answer reaches her line.
  const auto end = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (Count(ann->output(), "[ Info ]") < 1000 && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  reader.join();
  EXPECT_EQ(1000u, Count(ann->output(), "[ Info ]"));
  ann->Write("Q\rY\r");
  EXPECT_TRUE(ann->WaitExit(kDeadlineMs));
  ExpectPromptAnswers(*bob);
}

TEST_F(LineRaceTest, ALineThatTakesNothingEndsItsCallAsAHangUpAndHoldsNoOtherNode) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star", {}, LineKindForTest::kTcp);
  auto bob = Enter("DORINFO2.DEF", "Dark Moon", {}, LineKindForTest::kTcp);
  // Ann's client never reads again, and types far more than her line holds answers for.
  std::string keys;
  for (int i = 0; i < 3000; ++i) keys += "I\r";
  const auto sent = Clock::now();
  [[maybe_unused]] const ssize_t n = ::send(ann->fd(), keys.data(), keys.size(), MSG_DONTWAIT);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ExpectPromptAnswers(*bob);
  EXPECT_TRUE(ann->WaitExit(75000)) << "the stalled call did not end";
  EXPECT_LT(Clock::now() - sent, std::chrono::seconds(75));
  EXPECT_GT(Clock::now() - sent, std::chrono::seconds(55));  // a slow reader is given its minute
  ExpectPromptAnswers(*bob);
  // Her call ended as a hang-up: she is out of the game.
  bob->Write("W\r");
  // (The news that she left may come with a prompt of its own first.)
  ASSERT_TRUE(ReadNew(*bob, "<Who is in the game>", kDeadlineMs)) << bob->output();
  if (bob->output().find(kMainPrompt, bob->output().rfind("<Who is in the game>")) == std::string::npos) {
    EXPECT_TRUE(ReadNew(*bob, kMainPrompt, kDeadlineMs));
  }
  const std::string who = bob->output().substr(bob->output().rfind("<Who is in the game>"));
  EXPECT_EQ(std::string::npos, who.find("Nova Star")) << who;
}

struct Ending {
  const char* name;
  int signal;  // 0: the caller hangs up
};

class LockWaitTest : public LineRaceTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(LockWaitTest, ANodeWaitingForTheActionLockStillEnds) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  // Another node holds the action lock (as no node does for long).
  std::optional<GameLock> other = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(other);
  other->TakeAction();
  ann->Write("I\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto ending = Clock::now();
  if (GetParam().signal != 0) ::kill(ann->pid(), GetParam().signal);
  else ann->CloseLine();
  EXPECT_TRUE(ann->WaitExit(kDeadlineMs)) << "still waiting for the lock";
  // A signal ends it within a second (a hang-up waits a little for the lock
  // to leave the callers' list in order).
  if (GetParam().signal != 0) {
    EXPECT_LT(Clock::now() - ending, std::chrono::seconds(1));
  }
  EXPECT_TRUE(other->HoldsAction());
}

INSTANTIATE_TEST_SUITE_P(Endings, LockWaitTest,
                         ::testing::Values(Ending{"Terminate", SIGTERM}, Ending{"HangUpSignal", SIGHUP},
                                           Ending{"LineClosed", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineRaceTest, GenesisReachesACallerAtTheAliasPrompt) {
  auto ann = Start("DORINFO1.DEF");
  ASSERT_TRUE(ann->ReadUntil(kAliasPrompt, kDeadlineMs)) << ann->output();
  std::optional<GameLock> genesis = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(genesis);
  ASSERT_TRUE(genesis->BeginRecreation());
  EXPECT_TRUE(ReadNew(*ann, "The universe is being re-created...", kDeadlineMs)) << ann->output();
  const std::optional<int> status = ann->WaitExit(kDeadlineMs);
  ASSERT_TRUE(status);
  EXPECT_EQ(0, *status);
}

TEST_F(LineRaceTest, TheMaintenanceRunTellsEveryCallerHisTimeAndRunsWhenItIsUp) {
  auto ann = Start("DORINFO1.DEF");  // a new caller at the alias prompt
  ASSERT_TRUE(ann->ReadUntil(kAliasPrompt, kDeadlineMs)) << ann->output();
  auto bob = Enter("DORINFO2.DEF", "Dark Moon");
  // Waits a minute: the callers are given 30 seconds of it, and told the
  // seconds they have.
  ChildProcess maint(LineKindForTest::kSocket, {KTMAINT_BINARY, "--wait", "1"}, dir_.path().string());
  int told_seconds = 0;
  Clock::time_point told_at;
  for (ChildProcess* caller : {ann.get(), bob.get()}) {
    const size_t from = caller->output().size();
    ASSERT_TRUE(ReadNew(*caller, " seconds left to play.\r\n", kDeadlineMs)) << caller->output();
    if (caller == ann.get()) told_at = Clock::now();
    const std::string told = caller->output().substr(from);
    const std::string intro = "The daily maintenance is waiting to run.\r\nYou have ";
    ASSERT_NE(told.find(intro), std::string::npos) << told;
    const int seconds = std::atoi(told.c_str() + told.find(intro) + intro.size());
    EXPECT_GE(seconds, 20) << told;
    EXPECT_LE(seconds, 30) << told;
    if (caller == ann.get()) told_seconds = seconds;
  }
  // The question stands again, with what the caller had typed.
  EXPECT_TRUE(ann->ReadUntil(std::string("left to play.\r\n") + kAliasPrompt, kDeadlineMs)) << ann->output();
  bob->Write("I");
  EXPECT_TRUE(ReadNew(*bob, "I", kDeadlineMs));
  for (ChildProcess* caller : {ann.get(), bob.get()}) {
    EXPECT_TRUE(ReadNew(*caller, "The daily maintenance begins now.", kDeadlineMs)) << caller->output();
    if (caller == ann.get()) {
      // The time he was told is the time he had, within a few seconds.
      const double had = std::chrono::duration<double>(Clock::now() - told_at).count();
      EXPECT_NEAR(had, told_seconds, 5) << "told " << told_seconds << " s, had " << had << " s";
    }
    EXPECT_TRUE(caller->WaitExit(kDeadlineMs));
  }
  const std::optional<int> status = maint.WaitExit(kDeadlineMs);
  ASSERT_TRUE(status);
  EXPECT_EQ(0, *status);
}

}  // namespace
}  // namespace kt
