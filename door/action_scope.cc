#include "door/action_scope.h"

#include <poll.h>

#include <chrono>
#include <string>

#include "door/end_call.h"
#include "door/input.h"
#include "door/session.h"
#include "door/signals.h"
#include "gamedata/action_checks.h"

namespace kt {

namespace {

int g_scopes_held = 0;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// While this node waits for the action lock: it ends on a signal or when
// its own caller hangs up.
bool CallerStillThere(Session& s) {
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
void TakeForAction(Session& s, GameLock& lock, bool give_way) {
  if (!lock.TakeAction([&s] { return CallerStillThere(s); }, give_way)) {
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
  if (!s.action) TakeForAction(s, lock, false);
}

void BeginAction(Session& s, bool give_way) {
  if (s.locks && !s.action) TakeForAction(s, *s.locks, give_way);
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
  EndAction(s);
  BeginAction(s, true);
  CheckCarrier(s);
}

bool BeginLastAction(Session& s, GameLock& lock, double bound_seconds) {
  if (s.action || !lock.Held()) return true;  // no other node to wait for
  const double give_up = SteadySeconds() + bound_seconds;
  const bool taken = lock.Held() && lock.TakeAction([&] {
    return CurrentSignal() == PendingSignal::kNone && SteadySeconds() < give_up;
  });
  if (taken) s.action.emplace(s, lock);
  return taken;
}

}  // namespace kt
