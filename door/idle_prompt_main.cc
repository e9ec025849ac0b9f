// kt-idle-prompt: the door's start-up followed by one question that nobody
// answers, for measuring what an idle caller costs (scripts/idle_cpu.sh).
// Started like kt: kt-idle-prompt /path/DORINFO1.DEF

#include <string>

#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/signals.h"
#include "door/startup.h"
#include "gamedata/clock.h"

int main(int argc, char** argv) {
  kt::SignalGuard signals;
  kt::SystemClock clock;
  kt::SeededRandom random;
  kt::Session session(clock, random);
  session.wake_fd = signals.WakeFd();
  kt::CallData call;
  std::string command_line = argc > 1 ? argv[1] : "";
  try {
    kt::RunUnderMainTrap(session, [&] {
      kt::StartUp(session, command_line, {}, {}, call);
      for (;;) {
        kt::Prompt(session, "Command (?=Help) ? ");
        kt::ReadLine(session);
      }
    });
  } catch (const kt::EndCall&) {
  }
  call.Data.Close();
  session.console.ResetScreen();
  session.raw_mode.RestoreAll();
  return 0;
}
