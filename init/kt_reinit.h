#pragma once
// KTREINIT, the re-creator of a game with the old game's settings and
// record bounds: started by the game in its own place when a player
// fulfils the Genesis prophecy (the caller watches on his line), or by the
// sysop by hand. The new game is built in new files that replace the old
// ones only when it is complete.

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "door/line.h"
#include "door/session.h"
#include "gamedata/clock.h"

namespace kt {

struct ReinitState {
  Clock& clock;
  Random& random;
  // How long the caller sees the last line before the line is handed back.
  double final_pause_seconds = 1;
  // How long a Genesis waits for the other callers to leave the game:
  // they leave at once, and even a caller whose line takes nothing is
  // dropped well within a caller's inactivity limit.
  double wait_for_callers_seconds = kInactivitySeconds + 60;
};

struct ReinitDevices {
  std::istream& keyboard;  // the sysop's answer in a stand-alone run
  std::ostream& screen;    // the local screen, unless it is the caller's line
  // The caller's line in a remote call, unless the drop file names a
  // DOOR32.SYS handle (then that, as the game took it).
  int line_in_fd = 0;
  int line_out_fd = 1;
  // The local screen beside a remote caller's line; nullptr when there is none.
  std::function<std::ostream*(const Line&)> screen_beside_line;
};

constexpr const char* kStandAloneWinner = "The Sysop";
// Counter of the prophecy's radio messages.
constexpr double kProphecyRadioCounter = 50;
constexpr int kProphecyRadioMessages = 5;
// ... addressed to all players, from the system.
constexpr double kProphecyRecipient = -2;
constexpr double kProphecySender = -2;
constexpr int kProphecyNewsLines = 3;
// The first shortcut to sector 1 lies in sectors 8 to 108.
constexpr float kReinitShortcutSpan = 100;

// "COM1:2400,N,8,1,CS65535,DS,CD": drop-file line 4, the rate, and line 5
// from its first comma (the whole of line 5 when it has none).
std::string ReinitPortSettings(const std::string& port_line, int rate, const std::string& line_settings);

// The old game's bounds can hold a universe: players from record 2, then
// 1000 sectors, 300 ports and 75 planets.
bool BoundsHoldAUniverse(int last_player, int last_sector, int last_port, int last_planet);

// Runs the whole program on the files of the current directory. Returns
// the exit status. Throws GameError when the drop file cannot be read and
// std::system_error on other file errors (the old game is then untouched);
// CommittedSetError when the new game stands but a file of it is put in
// place only by the next program that opens the game.
int RunKtReinit(ReinitState& state, ReinitDevices& devices);

}  // namespace kt
