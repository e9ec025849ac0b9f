/*
 * Maps each EndReason to the short text an EndCall carries as its what() message, and to the
 * process exit status a host can log. The name switch lists every reason explicitly, while
 * ExitStatus names only the nonzero ones and lets all others fall to 0.
 */
#include "door/end_call.h"

namespace kt {

const char* EndReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::kQuit: return "quit";
    case EndReason::kCarrierLost: return "carrier lost";
    case EndReason::kHangUp: return "hang-up";
    case EndReason::kInactivity: return "inactivity";
    case EndReason::kTimeLimit: return "time limit";
    case EndReason::kSysopExit: return "sysop exit";
    case EndReason::kTerminated: return "terminated";
    case EndReason::kRefused: return "refused";
    case EndReason::kLockedOut: return "locked out";
    case EndReason::kLoginRefused: return "login refused";
    case EndReason::kError: return "error";
    case EndReason::kGameInUse: return "game in use";
    case EndReason::kAlreadyPlaying: return "already playing";
    case EndReason::kUniverseEnding: return "universe ending";
    case EndReason::kMaintenance: return "maintenance";
  }
  // Reached only for a value outside the named enumerators, such as one cast from an integer.
  return "unknown";
}

// A refused start, a busy game folder or a caller already on another node gives 1, and kError
// gives 2.
int ExitStatus(EndReason reason) {
  switch (reason) {
    case EndReason::kRefused:
    case EndReason::kGameInUse:
    case EndReason::kAlreadyPlaying: return 1;  // worth a line in the BBS's log
    case EndReason::kError: return 2;
    default: return 0;
  }
}

}  // namespace kt
