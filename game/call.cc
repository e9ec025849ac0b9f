/*
 * Builds the game's start-up and exit hooks and runs one whole call. Each hook is a lambda that
 * captures the Game by reference, so the hooks must not outlive it. RunCall creates the Game and
 * points the session's edges at a NodeWatch for as long as the call lasts. It then runs start-up,
 * login and joining the callers list under the main trap before handing the login's result to the
 * main loop.
 */
#include "game/call.h"

#include <algorithm>

#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "game/decision.h"
#include "game/game.h"
#include "game/play/login.h"
#include "game/main_loop.h"
#include "game/play/other_nodes.h"
#include "game/play/presence.h"
#include "game/teams/scoreboard.h"
#include "game/play/sector_display.h"
#include "gamedata/mbf.h"
#include "gamedata/whole_number.h"

namespace kt {

GameHooks MakeGameHooks(Game& g) {
  GameHooks hooks;
  hooks.DrawBasePrices = [&g](Session& io) { g.BasePrices = DrawBasePrices(io.random); };
  hooks.ShowCredits = [&g](Session&) { ShowCredits(g); };
  hooks.LoadStarMap = [&g](Session&) { g.Map.Load(g.data(), g.config()); };
  hooks.ShowShipInfo = [&g](Session&) { ShowShipInfo(g); };
  hooks.WriteScoreboard = [&g](Session& io) {
    WriteScoreboard(g.data(), g.config(), g.config().ScoreboardPath, io.clock, [&io] { PrintText(io, "."); },
                    [&io](int record) { LocalLine(io, DamagedScoreNotice(record)); });
  };
  return hooks;
}

void LeaveGame(Game& g) {
  // Leaving is set first, so it is already true while ExitToBbs runs.
  g.Leaving = true;
  ExitToBbs(g.io, MakeGameHooks(g), g.config().ScoreboardPath); }

void RunCall(Session& io, CallData& call, const std::vector<std::string>& args, const StartUpDevices& devices) {
  Game g(io, call);
  g.Arguments = args;
  // The watch refers to this call's Game: gone with it.
  NodeWatch watch(g);
  io.edges = &watch;
  // The destructor clears io.edges on every way out, including a thrown EndCall. Declared after
  // the watch, it runs before the watch is destroyed, so the session never holds a dangling
  // pointer.
  struct Unwatch {
    Session& io;
    ~Unwatch() { io.edges = nullptr; }
  } unwatch{io};
  // Stays kArrive if the trap abandons the step before Login returns.
  Next start = Next::kArrive;
  StepResult result = RunUnderMainTrap(io, [&] {
    StartUp(io, args, devices, MakeGameHooks(g), call);
    start = Login(g);
    JoinCallersList(g);
  });
  // An error the trap abandons before the player is known leaves nothing to show.
  if (result == StepResult::kArrive && g.PlayerRec == 0) throw EndCall(EndReason::kError);
  RunMainLoop(g, start);
}

}  // namespace kt
