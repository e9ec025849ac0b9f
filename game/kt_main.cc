// kt: the game door. Started by the BBS once per caller as
//   kt /path/DORINFO1.DEF
// with the caller's line as standard input and output.

#include <string>

#include "door/end_call.h"
#include "door/session.h"
#include "door/signals.h"
#include "game/call.h"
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

}  // namespace

int main(int argc, char** argv) {
  kt::SignalGuard signals;
  kt::SystemClock clock;
  kt::SeededRandom random;
  random.Reseed(clock.SecondsSinceMidnight());
  kt::Session session(clock, random);
  session.wake_fd = signals.WakeFd();
  kt::CallData call;
  int status = 0;
  try {
    kt::RunCall(session, call, CommandLine(argc, argv), {});
  } catch (const kt::EndCall& end) {
    // A caller turned away because the game is in use is worth a line in the BBS's log.
    if (end.reason() == kt::EndReason::kGameInUse) status = 1;
  }
  call.Data.Close();
  call.Lock.Release();
  session.console.ResetScreen();
  session.raw_mode.RestoreAll();
  return status;
}
