// kt: the game door. Started by the BBS once per caller as
//   kt /path/DORINFO1.DEF
// with the caller's line as standard input and output.

#include <string>

#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "door/session.h"
#include "door/signals.h"
#include "door/startup.h"
#include "gamedata/clock.h"

namespace {

std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// The credits block shown at start-up until the game's own screen is plugged in.
void ShowCredits(kt::Session& s) {
  kt::PrintCentred(s, "Korvex Trader");
  kt::PrintCentred(s, "Running on " + s.BbsName);
  kt::PrintCentred(s, "Sysop " + s.SysopFirst + " " + s.SysopLast);
  kt::PrintCentred(s, s.VersionText);
}

}  // namespace

int main(int argc, char** argv) {
  kt::SignalGuard signals;
  kt::SystemClock clock;
  kt::SeededRandom random;
  kt::Session session(clock, random);
  session.wake_fd = signals.WakeFd();
  kt::CallData call;
  kt::GameHooks hooks;
  hooks.ShowCredits = ShowCredits;
  try {
    kt::RunUnderMainTrap(session, [&] { kt::StartUp(session, CommandLine(argc, argv), {}, hooks, call); });
    // The call goes on with the login; until it is part of the program, the
    // call ends here in order.
  } catch (const kt::EndCall&) {
  }
  call.Data.Close();
  session.console.ResetScreen();
  session.raw_mode.RestoreAll();
  return 0;
}
