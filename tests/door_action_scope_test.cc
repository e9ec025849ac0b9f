// The action lock's one scope (door/action_scope.h), on real descriptors and
// the real node locks: what happens inside it stays inside until it ends, a
// sysop key waits for the next wait, and a console that takes nothing is
// never waited on.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "door/action_scope.h"
#include "door/input.h"
#include "door/key_decoder.h"
#include "door/output.h"
#include "door/sysop_keys.h"
#include "gamedata/action_checks.h"
#include "gamedata/game_lock.h"
#include "tests/door_fixture.h"

namespace kt::testing {
namespace {

using Clock = std::chrono::steady_clock;

class ActionLockScopeTest : public DoorTest {
 protected:
  ActionLockScopeTest() {
    lock_ = GameLock::Enter(".", nullptr);
    EXPECT_TRUE(lock_);
  }
  // Another node's try at the action lock, without waiting.
  static bool AnotherNodeGetsTheLock() {
    std::optional<GameLock> other = GameLock::Enter(".", nullptr);
    return other && other->TakeAction([] { return false; });
  }
  std::optional<GameLock> lock_;
};

TEST_F(ActionLockScopeTest, WhatAnActionSendsGoesOutWhenItEnds) {
  EnterFirstAction(s_, *lock_);
  EXPECT_TRUE(InActionScope());
  EXPECT_FALSE(AnotherNodeGetsTheLock());
  PrintLine(s_, "Hello");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Screen(), "");
  EndAction(s_);
  EXPECT_FALSE(InActionScope());
  EXPECT_TRUE(AnotherNodeGetsTheLock());
  EXPECT_EQ(Sent(), "Hello\n\r");
  EXPECT_EQ(Screen().rfind("Hello\r\n", 0), 0u);
}

TEST_F(ActionLockScopeTest, WritingToTheLineOrActingOnASysopKeyInsideTheScopeFailsTheChecks) {
  const std::pair<const char*, void (*)(Session&)> cases[] = {
      {"a write to the caller's line while the action lock is held", [](Session& s) { s.line.Send(); }},
      {"a write to the console while the action lock is held", [](Session& s) { s.console.Send(); }},
      {"a sysop key acted on while the action lock is held", [](Session& s) { HandleSysopKey(s, kKeyF4); }},
      {"a wait for the caller or the console while the action lock is held",
       [](Session& s) { WaitOutsideAction(s, s.clock.SecondsSinceMidnight()); }},
  };
  for (const auto& [fault, act] : cases) {
    SCOPED_TRACE(fault);
    EXPECT_DEATH(
        {
          SetActionChecks(true);
          EnterFirstAction(s_, *lock_);
          PrintLine(s_, "queued");
          act(s_);
        },
        fault);
  }
}

TEST_F(ActionLockScopeTest, ASysopKeyDuringAnActionLetsNoOtherNodeInUntilTheNextWait) {
  EnterFirstAction(s_, *lock_);
  // F8 while the action prints: the sysop is asked for the minutes only at
  // the next wait, and answers a moment later.
  Key("\x1b[19~");
  std::atomic<bool> other_got_in{false};
  std::thread other([&] {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!other_got_in && Clock::now() < end) {
      if (AnotherNodeGetsTheLock()) other_got_in = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::thread sysop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Key("5\r");
  });
  s_.NonStop = 1;  // no more-prompt: that would be a wait, where the action ends
  for (int i = 0; i < 30; ++i) PrintLine(s_, "line of the action");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_FALSE(other_got_in) << "another node's action ran inside this one";
  WaitForInput(s_, s_.clock.SecondsSinceMidnight() + 1);
  sysop.join();
  other.join();
  EXPECT_TRUE(other_got_in) << "the sysop's question held the lock";
  EXPECT_NE(Screen().find("SysOp, how many minutes till user is forced off"), std::string::npos);
  EXPECT_TRUE(InActionScope());  // the next action began after the wait
  EndAction(s_);
}

TEST_F(ActionLockScopeTest, AConsoleThatTakesNothingSlowsNobody) {
  // The screen pipe is never read: far more is shown than it holds.
  s_.NonStop = 1;
  const auto start = Clock::now();
  for (int i = 0; i < 20000; ++i) PrintLine(s_, std::string(70, 'x'));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // Within an action, and at the wait after it, the same.
  EnterFirstAction(s_, *lock_);
  for (int i = 0; i < 2000; ++i) PrintLine(s_, std::string(70, 'y'));
  WaitForInput(s_, s_.clock.SecondsSinceMidnight());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EndAction(s_);
}

TEST_F(ActionLockScopeTest, BetweenTypedAheadKeysANodeWaitingGoesFirstOnceTheActionHasHeldTheLockAWhile) {
  EnterFirstAction(s_, *lock_);
  LetOthersIn(s_);  // nobody waits: the action goes on
  EXPECT_TRUE(InActionScope());
  std::optional<GameLock> other = GameLock::Enter(".", nullptr);
  ASSERT_TRUE(other);
  std::atomic<bool> other_ran{false};
  std::thread waiter([&] {
    other->TakeAction();
    other_ran = true;
    other->ReleaseAction();
  });
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!lock_->OthersWaiting() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(kTypedAheadShare * 2);
  LetOthersIn(s_);
  waiter.join();
  EXPECT_TRUE(other_ran);
  EXPECT_TRUE(InActionScope());  // and this node's action goes on after it
  EXPECT_TRUE(lock_->HoldsAction());
  EndAction(s_);
}

}  // namespace
}  // namespace kt::testing
