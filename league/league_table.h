#pragma once
// The league table: every member BBS's traders and teams ranked together
// with their BBS, from this BBS's own universe and the standings of the
// packets applied.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/record_source.h"
#include "league/league_config.h"
#include "league/league_state.h"

namespace kt {

// This BBS's living traders (highest score first) and its teams.
struct OwnStandings {
  std::vector<LeagueTrader> Traders;
  std::vector<LeagueTeam> Teams;
};
OwnStandings ReadOwnStandings(const RecordSource& records, const ConfigRecord& config);

struct LeagueTraderRow {
  int Rank = 0;
  int Bbs = 0;
  std::string BbsName;
  LeagueTrader Trader;
};
struct LeagueTeamRow {
  int Rank = 0;
  int Bbs = 0;
  std::string BbsName;
  LeagueTeam Team;
};
struct LeagueTable {
  std::vector<LeagueTraderRow> Traders;
  std::vector<LeagueTeamRow> Teams;
};

// This BBS and every member of the settings; highest score first, equal
// scores by BBS number, then in their BBS's order.
LeagueTable BuildLeagueTable(const LeagueConfig& config, const LeagueState& state, const OwnStandings& own);

// The table as text lines of at most 79 characters: a heading, the traders,
// a blank line, the teams' heading and the teams.
std::vector<std::string> LeagueTableLines(const LeagueTable& table);

// The member BBS of the league with number `bbs` whose last standings list
// a trader named `alias` (case-blind): that trader's alias as listed.
std::optional<std::string> LeagueTraderAlias(const LeagueState& state, int bbs, const std::string& alias);


// A radio addressee typed as `alias@N`, N a member BBS of the league.
struct LeagueAddressee {
  int Bbs = 0;
  std::string Alias;    // as the member's last standings list him
  std::string BbsName;
  bool Known = false;   // false: the member's standings list no such trader
};
// nullopt when `typed` is not `alias@N` with N another member of the league
// of the current folder (or there is no league).
std::optional<LeagueAddressee> FindLeagueAddressee(const std::string& typed);

// The name of BBS `bbs` by the league's settings of the current folder, else
// by its last packet, else "BBS N".
std::string LeagueBbsName(int bbs);

}  // namespace kt
