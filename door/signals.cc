#include "door/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "gamedata/game_lock.h"

namespace kt {

namespace {

volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_window_changed = 0;
int g_wake_pipe[2] = {-1, -1};

void OnSignal(int signo) {
  int saved_errno = errno;
  if (signo == SIGHUP) g_hangup = 1;
  if (signo == SIGTERM) g_terminate = 1;
  if (signo == SIGWINCH) {
    // Noted only: the signal itself cuts the input wait short.
    g_window_changed = 1;
    errno = saved_errno;
    return;
  }
  InterruptLockWait();
  if (g_wake_pipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void Install(int signo, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write returns so the call can end
  sigaction(signo, &action, nullptr);
}

}  // namespace

SignalGuard::SignalGuard() {
  if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
  Install(SIGHUP, OnSignal);
  Install(SIGTERM, OnSignal);
  Install(SIGWINCH, OnSignal);
  Install(SIGPIPE, SIG_IGN);
  Install(SIGINT, SIG_IGN);
  Install(SIGQUIT, SIG_IGN);
  Install(SIGTSTP, SIG_IGN);
  Install(SIGTTIN, SIG_IGN);
  Install(SIGTTOU, SIG_IGN);
}

SignalGuard::~SignalGuard() {
  // The host hangs up the caller's terminal when the door lets go of it
  // (Line::LetGo), and its SIGHUP may come as late as the program's last
  // steps: with the call over, it has nothing left to end, and must not turn
  // an orderly end into a kill.
  Install(SIGHUP, SIG_IGN);
  Install(SIGTERM, SIG_DFL);
  Install(SIGWINCH, SIG_DFL);
}

int SignalGuard::WakeFd() const { return g_wake_pipe[0]; }

bool TakeWindowChange() {
  if (!g_window_changed) return false;
  g_window_changed = 0;
  return true;
}

PendingSignal CurrentSignal() {
  if (g_terminate) return PendingSignal::kTerminate;
  if (g_hangup) return PendingSignal::kHangUp;
  return PendingSignal::kNone;
}

}  // namespace kt
