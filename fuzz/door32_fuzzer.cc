// DOOR32.SYS as the BBS wrote it (or damaged): read, its line handle taken,
// then the call set up from it as a local call, with its time left shown and
// warned of.
#include "door/drop_file.h"
#include "door/error_trap.h"
#include "door/startup.h"
#include "door/status.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::WriteScratchFile("DOOR32.SYS", kt::fuzz::Text(data, size));
  kt::DropFile drop;
  try {
    drop = kt::ReadDropFile("door32.sys");
  } catch (const kt::UnusableDropFile&) {
    return 0;  // refused with its line: none of the three kinds, or too short
  }
  if (kt::LineHandleNumber(drop.LineHandle) < -1) __builtin_trap();
  kt::PortSettingsText(drop.Port, 38400, drop.LineSettings);
  drop.Port = "COM0";  // a local call: no line to open, no handle taken
  kt::fuzz::QuietCall call(false);
  kt::OpenCall(call.s, drop, {call.s.console.keyboard_fd(), call.s.console.screen_fd(), false});
  kt::DrawStatusLine(call.s);
  for (double step : {0.0, 61.0, 1e6}) {
    call.clock.Advance(step);
    kt::ShowTimeLeft(call.s);
    kt::WarnTimeLeft(call.s);
  }
  return 0;
}
