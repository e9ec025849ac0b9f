// The game-folder lock: one holder at a time, waiting with progress and a
// bound, released by the kernel when the holder dies, and handed over across exec.

#include "gamedata/game_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <new>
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

}  // namespace
}  // namespace kt
