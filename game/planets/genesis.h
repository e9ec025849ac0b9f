#pragma once
// The G command: the prophecy of the Trader Baron. A player who owns enough
// ports ends the game; the call is handed to KTREINIT, which builds the new
// universe while the caller watches.

#include <string>
#include <vector>

#include "game/game.h"
#include "gamedata/game_lock.h"

namespace kt {

// Ports needed above this number switch Genesis off.
constexpr double kMaxGenesisPorts = 300;
// The re-initialisation program, found beside the game program.
constexpr const char* kReinitProgramName = "KTREINIT";

// The G command. A player who fulfils the prophecy does not come back: the
// process becomes KTREINIT. If that cannot be started, the hand-over file
// is removed again and the call ends through the error trap.
Next Genesis(Game& g);

// The re-initialisation program in the running program's folder (its name
// matched without regard to case); "" when it is not there.
std::string ReinitProgramPath();

// Replaces this process by `program`, started without arguments in the same
// folder with the same standard input, output and error; every other
// descriptor is closed but the caller's line (`line_fds`, such as the
// handle a DOOR32.SYS names, which KTREINIT takes again from the drop file)
// and the game-folder lock's, which is handed over (GameLock::HandOver) so
// that KTREINIT holds the game from its first instruction; the hang-up
// signal is ignored from here on so that a caller hanging up cannot stop
// the new universe half-built.
// Returns only when the program could not be started, with the errno.
int ReplaceProcess(const std::string& program, GameLock* lock = nullptr, std::vector<int> line_fds = {});

}  // namespace kt
