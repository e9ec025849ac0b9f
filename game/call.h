#pragma once
// One call of the game from start-up to its end, and the game's parts of
// start-up and exit.

#include <string>
#include <vector>

#include "door/startup.h"

namespace kt {

struct Game;

// The game's parts of start-up and of the exit, working on `g`.
GameHooks MakeGameHooks(Game& g);

// The orderly end of a call: ship report, scoreboard, back to the BBS.
[[noreturn]] void LeaveGame(Game& g);

// Start-up, login and the main loop; returns only by EndCall. `call` holds
// the files start-up opens, for the caller to close.
// `args` are the program's arguments without its name.
[[noreturn]] void RunCall(Session& io, CallData& call, const std::vector<std::string>& args,
                          const StartUpDevices& devices);

}  // namespace kt
