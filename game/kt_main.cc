// kt: the game door. Started by the BBS once per caller as
//   kt [door options] /path/DORINFO1.DEF   (or DOOR32.SYS)
// with the caller's line as standard input and output, or as the handle
// that DOOR32.SYS names.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "door/end_call.h"
#include "door/session.h"
#include "door/signals.h"
#include "game/call.h"
#include "game/play/presence.h"
#include "gamedata/clock.h"
#include "gamedata/action_checks.h"
#include "gamedata/data_file.h"
#include "web/web_site.h"

int main(int argc, char** argv) {
  // Before anything can be read: a terminal's signal characters and echo
  // are off, so that no byte the caller's client sends ends the program.
  kt::SignalGuard signals;
  // The tests' switch: every action all or nothing, checked (SetActionChecks).
  if (const char* checks = std::getenv("KT_CHECK_ACTIONS"); checks && std::string(checks) == "1")
    kt::SetActionChecks(true);
  kt::SystemClock clock;
  kt::SeededRandom random;
  random.UseTestSeed();
  kt::Session session(clock, random);
  session.raw_mode.Add(STDIN_FILENO);
  session.raw_mode.Add(STDOUT_FILENO);
  random.Reseed(clock.SecondsSinceMidnight());
  session.wake_fd = signals.WakeFd();
  session.WritePages = kt::WriteWebSite;
  kt::CallData call;
  int status = 0;
  try {
    kt::RunCall(session, call, std::vector<std::string>(argv + 1, argv + argc), {});
  } catch (const kt::EndCall& end) {
    status = kt::ExitStatus(end.reason());
  } catch (...) {
    status = kt::ExitStatus(kt::EndReason::kError);
  }
  const bool closing = kt::FinishCall(session, call);
  session.console.ResetScreen();
  session.raw_mode.RestoreAll();
  // The goodbye reaches the caller before the host sees the door end.
  session.line.LetGo();
  // Nothing is left but to end, at once: no destructor or exit handler runs
  // after the caller's line is gone. Without the action lock the data file
  // is left to the kernel to close.
  if (closing) call.Lock.Release();
  std::fflush(nullptr);
  std::_Exit(status);
}
