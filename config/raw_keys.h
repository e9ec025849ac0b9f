#pragma once
// Single-key input from a terminal: while a RawKeys object lives, the
// terminal delivers each key at once and does not echo it. The saved
// settings come back on every way out: destruction (also during an
// exception) and SIGINT, SIGTERM, SIGHUP and SIGQUIT, after which the
// signal takes its default course. One object at a time per process.

#include <signal.h>
#include <termios.h>

namespace kt {

class RawKeys {
 public:
  // Does nothing when `fd` is not a terminal.
  explicit RawKeys(int fd);
  ~RawKeys();
  RawKeys(const RawKeys&) = delete;
  RawKeys& operator=(const RawKeys&) = delete;

  bool Active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
  struct sigaction old_actions_[4]{};
};

}  // namespace kt
