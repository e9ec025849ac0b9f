#pragma once
// The one way a call ends from deep inside the program: every end (quit,
// carrier loss, inactivity, time limit, the sysop's exit key, a refusal, a
// stopping error) throws EndCall; main catches it and closes everything.

#include <stdexcept>

namespace kt {

enum class EndReason {
  kQuit,          // the orderly way out through ExitToBbs
  kCarrierLost,   // the caller hung up, or the line failed
  kHangUp,        // the local console went away in a local call
  kInactivity,    // no completed line within the inactivity limit
  kTimeLimit,     // the caller's time ran out
  kSysopExit,     // the sysop's immediate-exit key
  kTerminated,    // SIGTERM: ended in order by the system
  kRefused,       // a start-up refusal (command line, port, drop file, missing screen)
  kLockedOut,     // the caller is on the lockout list
  kLoginRefused,  // refused at login (game full, killed today, ...)
  kError,         // an error trap stopped the program
  kGameInUse,     // another program holds the game folder; nothing was written
  kAlreadyPlaying,  // the same caller is in the game on another node
  kUniverseEnding,  // another node began Genesis: the call ended in order
  kMaintenance,     // the maintenance run needed the game: the call ended in order
};

const char* EndReasonName(EndReason reason);

// The program's exit status for a host to log: 0 for a call that ended as
// calls do (quit, hang-up, time, inactivity, the sysop's key, a refusal at
// login or the lockout), 1 for a refused start, 2 for an error trap's end.
int ExitStatus(EndReason reason);

class EndCall : public std::runtime_error {
 public:
  explicit EndCall(EndReason reason) : std::runtime_error(EndReasonName(reason)), reason_(reason) {}
  EndReason reason() const { return reason_; }

 private:
  EndReason reason_;
};

}  // namespace kt
