#pragma once
// The process's signals: SIGHUP is a hang-up (carrier loss), SIGTERM an
// orderly end, SIGPIPE is ignored (a failed write is a carrier loss) and so
// are the terminal stop signals of a background process. Handlers only note
// the signal and wake the input wait through a pipe.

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

}  // namespace kt
