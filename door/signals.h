#pragma once
// The process's signals: SIGHUP is a hang-up (carrier loss), SIGTERM an
// orderly end, SIGWINCH a new size of the local screen. SIGPIPE is ignored
// (a failed write is a carrier loss), and so are the keyboard's signals
// (SIGINT, SIGQUIT, SIGTSTP: no byte from a terminal may end the call) and
// the stop signals of a background process. Handlers only note the signal
// and wake the input wait through a pipe.

namespace kt {

enum class PendingSignal { kNone, kHangUp, kTerminate };

class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  // Readable when a signal arrived; for poll().
  int WakeFd() const;
};

// The signal noted so far (kTerminate wins over kHangUp); stays set.
PendingSignal CurrentSignal();

// True once after the terminal's size changed.
bool TakeWindowChange();

// Empties the wake pipe after a wake-up (the noted signals stay set).
void DrainWakeFd(int fd);

}  // namespace kt
