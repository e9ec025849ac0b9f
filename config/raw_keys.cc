/*
 * Switches a terminal to unbuffered, unechoed input for the lifetime of a RawKeys. It copies the
 * saved settings into globals so that the signal handler can put them back before the signal runs
 * its default course.
 */
#include "config/raw_keys.h"

#include <unistd.h>

namespace kt {

namespace {

constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler restores; set only while a RawKeys is active.
volatile sig_atomic_t g_fd = -1;
termios g_saved;

// Restores the terminal, reinstalls the default action and raises the signal again, so the process
// ends as the signal would have ended it.
void RestoreAndRaise(int signal_number) {
  if (g_fd >= 0) tcsetattr(g_fd, TCSANOW, &g_saved);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

}  // namespace

RawKeys::RawKeys(int fd) : fd_(fd) {
  // Leaves active_ false, so the destructor restores nothing.
  if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  g_saved = saved_;
  g_fd = fd_;
  struct sigaction action {};
  action.sa_handler = RestoreAndRaise;
  sigemptyset(&action.sa_mask);
  // The handlers go in before the mode changes, so a signal at any point finds the saved settings.
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &old_actions_[i]);

  termios raw = saved_;
  raw.c_lflag &= ~(ICANON | ECHO);
  // read returns as soon as one byte arrives, with no timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  // If the switch fails, the handlers and the global are put back, since there is nothing to
  // restore.
  if (!active_) {
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &old_actions_[i], nullptr);
    g_fd = -1;
  }
}

RawKeys::~RawKeys() {
  if (!active_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  g_fd = -1;
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &old_actions_[i], nullptr);
}

}  // namespace kt
