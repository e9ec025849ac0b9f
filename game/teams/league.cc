/*
 * Shows the league standings. A league config and a league state to show are both needed, or the
 * league is reported off the air. The table is built from them and this game's own standings, then
 * printed line by line until the stop flag reads Q.
 */
#include "game/teams/league.h"

#include <exception>

#include "door/output.h"
#include "game/game.h"
#include "league/league_table.h"

namespace kt {

bool InLeague() { return LeagueConfigExists(); }

void ShowLeagueStandings(Game& g) {
  Session& io = g.io;
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  const std::optional<LeagueState> state = config ? LeagueStateToShow() : std::nullopt;
  if (!config || !state) {
    Alert(io, "The league is off the air.");
    return;
  }
  const LeagueTable table = BuildLeagueTable(*config, *state, ReadOwnStandings(FileRecords(g.data()), g.config()));
  io.StopFlag.clear();
  PrintLineAfterBlank(io, "Cntl-X to Stop");
  PrintBlank(io);
  // Resetting the line count starts paging at the heading, and again after the table.
  io.LineCount = 0;
  PrintLine(io, "League standings: " + config->League);
  PrintBlank(io);
  for (const std::string& line : LeagueTableLines(table)) {
    if (io.StopFlag == "Q") break;
    PrintLine(io, line);
  }
  io.LineCount = 0;
  PrintBlank(io);
}

}  // namespace kt
