#include "game/call.h"

#include <algorithm>

#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "game/game.h"
#include "game/play/login.h"
#include "game/main_loop.h"
#include "game/teams/rankings.h"
#include "game/teams/scoreboard.h"
#include "game/play/sector_display.h"
#include "gamedata/mbf.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// Every player's sector as the call starts, negative while cloaked; free
// records have no ship to show.
void FillPlayerSectors(Game& g, DataFile& data, const ConfigRecord& config) {
  g.PlayerSector.assign(static_cast<size_t>(std::max(config.LastPlayerRecord(), 1)) + 1, 0);
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    if (p.IsFree()) continue;
    int sector = ClampedInt(p.Sector, Rounding::kHalfEven);
    g.PlayerSector[static_cast<size_t>(r)] = p.Cloak < 0 ? -sector : sector;
  }
}

}  // namespace

GameHooks MakeGameHooks(Game& g) {
  GameHooks hooks;
  hooks.DrawBasePrices = [&g](Session& io) { g.BasePrices = DrawBasePrices(io.random); };
  hooks.LoadPlayerSectors = [&g](Session&, DataFile& data, const ConfigRecord& config) {
    FillPlayerSectors(g, data, config);
  };
  hooks.ShowCredits = [&g](Session&) { ShowCredits(g); };
  hooks.LoadStarMap = [&g](Session&) { g.Map.Load(g.data(), g.config()); };
  hooks.ShowShipInfo = [&g](Session&) { ShowShipInfo(g); };
  hooks.WriteScoreboard = [&g](Session& io) {
    WriteScoreboard(g.data(), g.config(), g.config().ScoreboardPath, io.clock, [&io] { PrintText(io, "."); },
                    [&io](int record) { LocalLine(io, DamagedScoreNotice(record)); });
    UpdateWebSite(g);
  };
  return hooks;
}

void LeaveGame(Game& g) { ExitToBbs(g.io, MakeGameHooks(g), g.config().ScoreboardPath); }

void RunCall(Session& io, CallData& call, std::string_view command_line, const StartUpDevices& devices) {
  Game g(io, call);
  g.CommandLine = std::string(command_line);
  Next start = Next::kArrive;
  StepResult result = RunUnderMainTrap(io, [&] {
    StartUp(io, command_line, devices, MakeGameHooks(g), call);
    start = Login(g);
  });
  // An error the trap abandons before the player is known leaves nothing to show.
  if (result == StepResult::kArrive && g.PlayerRec == 0) throw EndCall(EndReason::kError);
  RunMainLoop(g, start);
}

}  // namespace kt
