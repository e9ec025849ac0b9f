/*
 * Polls for a key once a second. Between polls it checks the inactivity deadline, for remote
 * callers only, and the session's end time.
 */
#include "game/keys.h"

#include <string>

#include "door/end_call.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/status.h"

namespace kt {

int ReadOneKey(Session& s) {
  AtKeyWait(s);
  const double deadline = s.Now() + kInactivitySeconds;
  for (;;) {
    int key = TakeAnyKey(s);
    if (key >= 0) return key;
    ShowTimeLeft(s);
    double now = s.clock.SecondsSinceMidnight();
    // The deadline is fixed on entry, so only the silence of this one wait counts toward the
    // limit.
    if (s.Remote() && now > deadline) {
      PrintLineAfterBlank(s, std::string("USER FELL ASLEEP!") + kBell);
      throw EndCall(EndReason::kInactivity);
    }
    if (now > s.EndTime) {
      PrintLineAfterBlank(s, "\a\a\aTIME LIMIT EXCEEDED!\a\a\a");
      throw EndCall(EndReason::kTimeLimit);
    }
    WaitForInput(s, now + 1);
  }
}

}  // namespace kt
