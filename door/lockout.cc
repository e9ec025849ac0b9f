#include "door/lockout.h"

#include "door/end_call.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/text_display.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {
constexpr int kRevokedPauseSeconds = 10;
}

void CheckLockout(Session& s) {
  auto path = FindFileIgnoringCase(kLockoutFileName);
  if (!path) return;
  auto lines = ReadTextLines(*path);
  if (!lines) return;
  // Tidied as a whole: a one-word name has no blank after it on a line.
  std::string caller = RealFirstName(s) + " " + s.LastName;
  ProperName(caller);
  for (const std::string& line : *lines) {
    // Tidied as the caller's own names were at start-up.
    std::string name = StorableName(line);
    ProperName(name);
    if (name != caller) continue;
    SendLine(s, "");
    s.Bright = 1;
    SendLine(s, std::string(1, kBell) + "YOUR ACCESS TO THIS GAME HAS BEEN REVOKED!" + kBell);
    SendLine(s, "Please contact your sysop " + s.SysopFirst + " " + s.SysopLast + ".");
    Pause(s, kRevokedPauseSeconds);
    throw EndCall(EndReason::kLockedOut);
  }
}

}  // namespace kt
