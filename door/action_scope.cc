#include "door/action_scope.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "door/end_call.h"
#include "door/input.h"
#include "door/session.h"
#include "door/signals.h"
#include "gamedata/action_checks.h"

namespace kt {

namespace {

int g_scopes_held = 0;

// A node waiting for the action lock sleeps until its turn, woken by
// nothing but a signal. A caller's line that hangs up sends none (a
// socket): a thread sleeps until it does (or the console's keyboard goes),
// then ends the wait as a signal would. Started at the first wait; it sees
// one hang-up, the call's last.
void* WatchLine(void* fd) {
  pollfd p = {static_cast<int>(reinterpret_cast<intptr_t>(fd)), POLLRDHUP, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
  InterruptLockWait();
  return nullptr;
}

void WatchForHangUp(Session& s) {
  static bool started = false;
  if (started) return;
  const int fd = s.Remote() ? s.line.PollFd() : s.LocalMode == 1 ? s.console.PollFd() : -1;
  if (fd < 0) return;
  started = true;
  // The thread takes no signal: they all go to the node's own waits.
  sigset_t all, was;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &was);
  pthread_t watcher;
  if (::pthread_create(&watcher, nullptr, WatchLine, reinterpret_cast<void*>(static_cast<intptr_t>(fd))) == 0)
    ::pthread_detach(watcher);
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

// Whether this node waits on for the action lock (asked before it sleeps
// and at every signal): not after a signal or its own caller's hang-up.
bool CallerStillThere(Session& s) {
  WatchForHangUp(s);
  if (CurrentSignal() != PendingSignal::kNone) return false;
  if (s.Remote()) {
    pollfd p = {s.line.PollFd(), POLLRDHUP, 0};
    if (p.fd < 0) return false;
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))) {
      s.line.DropCarrier();
      return false;
    }
  } else if (s.LocalMode == 1 && s.console.KeyboardClosed()) {
    return false;
  }
  return true;
}

// Takes the lock for an action; the call ends (as on a hang-up) when a
// signal or the caller's hang-up comes first.
void TakeForAction(Session& s, GameLock& lock) {
  if (!lock.TakeAction([&s] { return CallerStillThere(s); })) {
    CheckCarrier(s);
    throw EndCall(EndReason::kCarrierLost);
  }
  s.action.emplace(s, lock);
}

}  // namespace

ActionLockScope::ActionLockScope(Session& s, GameLock& locks) : s_(s), locks_(locks) {
  ++g_scopes_held;
  s_.line.HoldOutput(true);
  s_.console.HoldOutput(true);
}

ActionLockScope::~ActionLockScope() {
  s_.line.HoldOutput(false);
  s_.console.HoldOutput(false);
  --g_scopes_held;
  locks_.ReleaseAction();
}

bool InActionScope() { return g_scopes_held > 0; }

void OutsideActionOnly(const char* what) {
  if (g_scopes_held > 0) ActionCheckFailed(std::string(what) + " while the action lock is held");
}

void EnterFirstAction(Session& s, GameLock& lock) {
  s.locks = &lock;
  if (!s.action) TakeForAction(s, lock);
}

void BeginAction(Session& s) {
  if (s.locks && !s.action) TakeForAction(s, *s.locks);
  if (s.edges) s.edges->Begun();
}

void EndAction(Session& s) {
  if (s.edges) s.edges->Ending();
  s.action.reset();
  if (s.edges) s.edges->Released();
  // What this action gathered goes out now, as far as it is taken at once;
  // the rest at the waits that follow.
  s.line.Send();
  s.console.Send();
  if (s.edges) s.edges->Ended();
}

void LetOthersIn(Session& s) {
  if (!s.action || !s.locks || s.action->Held() < kTypedAheadShare || !s.locks->OthersWaiting()) return;
  EndAction(s);
  BeginAction(s);
  CheckCarrier(s);
}

bool BeginLastAction(Session& s, GameLock& lock, double bound_seconds) {
  if (s.action || !lock.Held()) return true;  // no other node to wait for
  const bool taken =
      lock.Held() && lock.TakeAction([] { return CurrentSignal() == PendingSignal::kNone; }, bound_seconds);
  if (taken) s.action.emplace(s, lock);
  return taken;
}

}  // namespace kt
