#pragma once
// Where a call holds the action lock (gamedata/game_lock.h): the one place.
//
// Every stretch of a call between two waits for the caller is an action, and
// runs alone among the nodes: it holds the action lock from the moment the
// door stops waiting (a key came, or the clock) to the next wait. The lock is
// held by one object, the ActionLockScope in Session::action. BeginAction makes
// it when a wait ends (and when the call enters the game); EndAction ends it
// when a wait begins (and when the call ends). Nothing else takes or lets go
// of the lock. An action commits its writes before the next wait
// (gamedata/action_checks.h), so the lock goes at its commit or at the wait.
//
// Inside the scope:
//   - output to the caller's line and to the console is gathered, never
//     written: it goes out, without waiting for either, when the scope ends;
//   - nothing waits on the line or the console: typed-ahead keys are taken
//     as they stand, the rest of a key's sequence is not waited for;
//   - the sysop's function keys wait for the next wait, outside the action;
//   - no blocking I/O outside the game folder.
// With the action checks on, a write to the line or the console, a wait on
// either, or a sysop key acted on inside the scope stops the program
// (OutsideActionOnly).
//
// At the scope's edges, in this order (action_scope.cc):
//   begin: the lock taken (a signal while it waits, or the caller's hang-up
//          found when it begins to wait, ends the call, as a hang-up), then the game catches up with what
//          the other nodes did (first settling a journal a killed node left);
//   end:   the game notes what it has seen, the lock let go, the action's
//          commits made durable (no outcome is shown before), the gathered
//          output sent as far as the line and the console take it now, then
//          the game's work that must hold nobody (the web pages).

#include <chrono>

#include "gamedata/game_lock.h"

namespace kt {

struct Session;

// The game's part at the edges of every action (game/play/other_nodes).
class ActionEdges {
 public:
  virtual ~ActionEdges() = default;
  // The lock was just taken: what the other nodes did meanwhile.
  virtual void Begun() = 0;
  // The lock is about to go: what this node leaves behind.
  virtual void Ending() = 0;
  // The lock is gone, the output not yet sent: this node's commits made
  // durable (their flush shared with the other nodes that commit now).
  virtual void Released() {}
  // The lock is gone and the output sent: work that holds no other node.
  virtual void Ended() = 0;
};

class ActionLockScope {
 public:
  // Holds the action lock of `locks`, which was just taken for it (the
  // functions below take it).
  ActionLockScope(Session& s, GameLock& locks);
  ~ActionLockScope();
  ActionLockScope(const ActionLockScope&) = delete;
  ActionLockScope& operator=(const ActionLockScope&) = delete;
  // How long the lock has been held.
  std::chrono::steady_clock::duration Held() const { return std::chrono::steady_clock::now() - taken_; }

 private:
  Session& s_;
  GameLock& locks_;
  std::chrono::steady_clock::time_point taken_ = std::chrono::steady_clock::now();
};

// The call enters the game: its first action begins (`lock` taken; the
// game is not caught up, it has seen nothing yet). Ends the call (EndCall)
// when a signal comes while it waits, or the caller has hung up when it
// begins to wait.
void EnterFirstAction(Session& s, GameLock& lock);
// Begins an action (the call's lock taken, behind the nodes already
// waiting for it; the game caught up). Ends the call (EndCall) as
// EnterFirstAction does. Nothing when the call has no other node to share
// with (no locks) or an action is already begun.
void BeginAction(Session& s);
// Ends the action: the lock let go, the gathered output sent without
// waiting. Nothing when no action is begun.
void EndAction(Session& s);
// Between two typed-ahead keys: an action that has held the lock for a
// while (kTypedAheadShare) lets a node that waits for it in. A burst of keys
// answered in less holds no one off for longer than one slow action does,
// and costs no round through the lock per key.
constexpr std::chrono::milliseconds kTypedAheadShare{1};
void LetOthersIn(Session& s);
// The end of the call: its last action (the data file closed, the callers'
// list left) runs in the action it ended in, or in one begun for it, which
// waits at most `bound_seconds` for the lock and gives up at once on a
// signal. False when the lock did not come.
bool BeginLastAction(Session& s, GameLock& lock, double bound_seconds);

// This process holds an action scope now.
bool InActionScope();
// The checks' guard of what must not happen inside the scope: `what` (a
// write to the line, a wait, a sysop key) stops the program when the
// action checks are on and a scope is held.
void OutsideActionOnly(const char* what);

}  // namespace kt
