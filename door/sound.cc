/*
 * Plays the game's tunes (a lone BEL for callers without ANSI, an ANSI music sequence for ANSI
 * callers, a local beep either way) and toggles the caller's sound.
 */
#include "door/sound.h"

#include <string>

#include "door/output.h"
#include "door/session.h"

namespace kt {

namespace {
constexpr const char* kTunes[] = {
    "",
    "MBO4L32p32CP64CP64CP64L16EP64L32CP64L12E",
    "MBO1L64p32CEDFEGFAGBAO5BAGFEDC",
    "MBO2L2p32CL3CL8CP32L3CP6E-L8DL3DL8CL3CO1L8BO2L1C",
    "MBO5L48P64CP64C",
    "MBO1L64P8CdGCdGCdGCdGcdg",
};
}  // namespace

void PlayTune(Session& s, int n) {
  if (n <= 0) return;
  if (!s.AnsiUser) {
    if (n == 2 || n == 4) return;
    if (s.RemoteSound && s.Remote()) WriteRemote(s, std::string(1, kBell));
    if (s.LocalSound && s.LocalEcho) s.console.Beep();  // the speaker's short tune
    return;
  }
  // Numbers above 5 keep LastTune and so replay the last chosen tune; before any choice it is 0
  // and nothing plays.
  if (n <= 5) s.LastTune = n;
  if (s.LastTune == 0) return;
  if (s.RemoteSound && s.Remote()) WriteRemote(s, std::string("\033[") + kTunes[s.LastTune] + '\x0e');
  if (s.LocalSound && s.LocalEcho) s.console.Beep();
}

void ToggleSound(Session& s) {
  s.RemoteSound = s.RemoteSound ? 0 : -1;
  // In a local call the local speaker follows the remote switch.
  if (s.LocalMode == 1) s.LocalSound = s.RemoteSound;
  if (s.RemoteSound) {
    SendLine(s, "Sound ON");
    PlayTune(s, 1);
  } else {
    SendLine(s, "Sound OFF");
  }
}

}  // namespace kt
