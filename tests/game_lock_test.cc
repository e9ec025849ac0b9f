// The game-folder lock: one holder at a time, waiting with progress and a
// bound, released by the kernel when the holder dies, and handed over across exec.

#include "gamedata/game_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

bool FolderFree(const std::string& folder = ".") { return GameLock::TryTake(folder).has_value(); }

// Waits (generously) until `pred` holds.
template <typename Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 600; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(GameLockTest, OneHolderAtATimeUntilReleased) {
  ScopedTempDir dir;
  auto first = GameLock::TryTake(".");
  ASSERT_TRUE(first && first->Held());
  EXPECT_FALSE(GameLock::TryTake(".").has_value());
  // The lock is on the folder, not on a file that may be replaced by renaming.
  dir.Write("ktdata.dat", "x");
  EXPECT_FALSE(GameLock::TryTake(dir.path().string()).has_value());
  first->Release();
  EXPECT_TRUE(FolderFree());
}

TEST(GameLockTest, WaitReportsProgressAndGivesUpAtItsBound) {
  ScopedTempDir dir;
  auto holder = GameLock::TryTake(".");
  ASSERT_TRUE(holder);
  std::vector<int> seen;
  auto waited = GameLock::Wait(".", 1.5, [&](int s) { seen.push_back(s); });
  EXPECT_FALSE(waited.has_value());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(0, seen.front());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST(GameLockTest, WaitTakesTheGameWhenTheHolderLeaves) {
  ScopedTempDir dir;
  auto holder = GameLock::TryTake(".");
  ASSERT_TRUE(holder);
  std::thread leaver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder->Release();
  });
  auto waited = GameLock::Wait(".", 120, nullptr);
  leaver.join();
  EXPECT_TRUE(waited.has_value());
  // A free game is taken at once, without a progress report.
  waited->Release();
  bool reported = false;
  EXPECT_TRUE(GameLock::Wait(".", 0, [&](int) { reported = true; }).has_value());
  EXPECT_FALSE(reported);
}

TEST(GameLockTest, KilledHolderLeavesNoStaleLock) {
  ScopedTempDir dir;
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  if (child == 0) {
    auto lock = GameLock::TryTake(".");
    char c = lock ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  ASSERT_EQ('y', c);
  EXPECT_FALSE(FolderFree());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(FolderFree());
  close(ready[0]);
  close(ready[1]);
}

TEST(GameLockTest, HandedOverLockSurvivesExecAndIsAdopted) {
  ScopedTempDir dir;
  pid_t child = fork();
  if (child == 0) {
    auto lock = GameLock::TryTake(".");
    if (!lock) _exit(3);
    lock->HandOver();
    // The new program holds the lock through the inherited descriptor; here
    // it checks that the descriptor named in the environment is open.
    execl("/bin/sh", "sh", "-c", "test -e /proc/self/fd/$KT_GAME_LOCK_FD && sleep 1", static_cast<char*>(nullptr));
    _exit(4);
  }
  // While the program after exec runs, the game stays taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(FolderFree());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(FolderFree());
}

TEST(GameLockTest, AdoptTakesOnlyAHandedOverLockOfThisFolder) {
  ScopedTempDir dir;
  unsetenv(kGameLockFdVariable);
  EXPECT_FALSE(GameLock::Adopt(".").has_value());  // started by hand
  setenv(kGameLockFdVariable, "junk", 1);
  EXPECT_FALSE(GameLock::Adopt(".").has_value());
  EXPECT_EQ(nullptr, getenv(kGameLockFdVariable));

  auto taken = GameLock::TryTake(".");
  ASSERT_TRUE(taken);
  // As after exec: the descriptor lives on, only the new program owns it
  // (the old program's lock object is never destroyed).
  alignas(GameLock) unsigned char old_program[sizeof(GameLock)];
  auto* before_exec = new (old_program) GameLock(std::move(*taken));
  const int fd = before_exec->fd();
  before_exec->HandOver();
  {
    ScopedTempDir other;  // now the current directory is another folder
    EXPECT_FALSE(GameLock::Adopt(".").has_value());
  }
  before_exec->HandOver();
  auto adopted = GameLock::Adopt(dir.path().string());
  ASSERT_TRUE(adopted);
  EXPECT_EQ(fd, adopted->fd());
  EXPECT_EQ(nullptr, getenv(kGameLockFdVariable));
  EXPECT_FALSE(FolderFree(dir.path().string()));
  adopted->Release();
  EXPECT_TRUE(FolderFree(dir.path().string()));
}

// How often thread `tid` of this process has gone to sleep so far.
long SleepsOfThread(long tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

TEST(GameLockTest, NodesWaitingForTheActionLockSleepUntilTheirTurnAndTakeItInTurn) {
  ScopedTempDir dir;
  std::optional<GameLock> a = GameLock::Enter(".", nullptr), b = GameLock::Enter(".", nullptr),
                          c = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(a->TakeAction());
  std::mutex m;
  std::string order;
  auto take_turn = [&](GameLock& node, char name) {
    ASSERT_TRUE(node.TakeAction());
    {
      std::lock_guard<std::mutex> hold(m);
      order += name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    node.ReleaseAction();
  };
  std::atomic<long> b_tid{0};
  std::thread tb([&] {
    b_tid = ::syscall(SYS_gettid);
    take_turn(*b, 'b');
  });
  ASSERT_TRUE(Eventually([&] { return a->OthersWaiting(); }));
  // Asleep in the kernel: nothing wakes B while the lock stays taken.
  const long sleeps = SleepsOfThread(b_tid);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_LE(SleepsOfThread(b_tid) - sleeps, 1);
  std::thread tc([&] { take_turn(*c, 'c'); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // C is behind B
  // A lets the lock go and wants it back at once: the nodes waiting go first.
  a->ReleaseAction();
  take_turn(*a, 'a');
  tb.join();
  tc.join();
  EXPECT_EQ("bca", order);
}

TEST(GameLockTest, AWaitForTheActionLockEndsAtItsBoundOrWhenTheWaiterGivesUp) {
  ScopedTempDir dir;
  std::optional<GameLock> holder = GameLock::Enter(".", nullptr), other = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(holder && other);
  ASSERT_TRUE(holder->TakeAction());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other->TakeAction(nullptr, 0.3));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_FALSE(other->HoldsAction());
  EXPECT_FALSE(holder->OthersWaiting());  // it left the line
  // Asked before it sleeps: a node that would not wait does not.
  EXPECT_FALSE(other->TakeAction([] { return false; }));
  // Asked at every signal, and the wait ends by InterruptLockWait (a
  // signal's handler, or the caller's line hanging up) even one about to begin.
  std::atomic<int> asked{0};
  std::thread interrupter([] {
    sigset_t all;  // the waiting thread takes the wait's signals
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      InterruptLockWait();
    }
  });
  EXPECT_FALSE(other->TakeAction([&] { return ++asked < 3; }));
  interrupter.join();
  EXPECT_EQ(3, asked);
  holder->ReleaseAction();
  EXPECT_TRUE(other->TakeAction([] { return false; }));
}

}  // namespace
}  // namespace kt
