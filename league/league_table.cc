/*
 * Turns this game's records and the league state into the league table, and resolves in-game radio
 * addresses. ReadOwnStandings makes the traders and teams a packet carries; BuildLeagueTable
 * merges them with the stored standings of each configured member heard from and ranks them;
 * LeagueTableLines prints the result. FindLeagueAddressee and LeagueBbsName read the config and
 * the state to resolve "alias@bbs" and BBS names.
 */
#include "league/league_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "game/teams/scoreboard.h"
#include "gamedata/print_using.h"
#include "gamedata/records.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// Rounds to the nearest whole number; a value that is negative, zero, NaN or 1e9 and above becomes
// 0.
int Count(double v) { return v > 0 && v < 1e9 ? static_cast<int>(std::lround(v)) : 0; }
// Rounds to the nearest whole number; a value of 1e15 or more is capped at 999,999,999,999,999,
// and a negative value or NaN becomes 0.
long long Score(double v) { return v > 0 && v < 1e15 ? std::llround(v) : (v >= 1e15 ? 999'999'999'999'999 : 0); }

// Lowercases byte by byte, so aliases compare without regard to case.
std::string Folded(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

OwnStandings ReadOwnStandings(const RecordSource& records, const ConfigRecord& config) {
  OwnStandings own;
  const Standings standings = ComputeStandings(records, config);
  // Planets are counted by owner record number, the key the trader loop reads with planets[r];
  // owners outside 2..LastPlayerRecord are not counted.
  std::map<int, int> planets;
  for (int n = 1; n <= config.Planets(); ++n) {
    PlanetRecord p = DecodePlanet(records.ReadRecord(config.PlanetRecord(n)));
    if (!p.IsFree() && p.Owner >= 2 && p.Owner <= config.LastPlayerRecord()) ++planets[static_cast<int>(p.Owner)];
  }
  // Traders follow the standings' rank order; free and dead records are left out.
  for (int r : standings.RankedPlayers()) {
    const PlayerRecord p = DecodePlayer(records.ReadRecord(r));
    if (p.IsFree() || p.IsDead()) continue;
    own.Traders.push_back({PacketText(ShownName(p.Alias), kMaxAliasSize), Score(standings.RecordScore[static_cast<size_t>(r)]),
                           Count(p.PortsOwned), planets[r], Count(p.Team)});
  }
  for (const TeamRanking& t : RankPlayersAndTeams(records, config, standings).Teams)
    own.Teams.push_back({t.Team, Score(t.Score), PacketText(t.Name, kMaxTeamNameSize)});
  return own;
}

LeagueTable BuildLeagueTable(const LeagueConfig& config, const LeagueState& state, const OwnStandings& own) {
  LeagueTable table;
  auto add = [&](int bbs, const std::vector<LeagueTrader>& traders, const std::vector<LeagueTeam>& teams) {
    for (const LeagueTrader& t : traders) table.Traders.push_back({0, bbs, config.BbsName(bbs), t});
    for (const LeagueTeam& t : teams) table.Teams.push_back({0, bbs, config.BbsName(bbs), t});
  };
  // This BBS comes first, then the members in config order, and only those the state has heard
  // from. Ties go to the lower BBS number, and stable_sort keeps rank order within one BBS: two
  // traders at 500 on BBS 3 and BBS 1 put BBS 1 first.
  add(config.Bbs, own.Traders, own.Teams);
  for (const LeagueMember& m : config.Members)
    if (const MemberStanding* s = state.Find(m.Bbs)) add(m.Bbs, s->Traders, s->Teams);
  std::stable_sort(table.Traders.begin(), table.Traders.end(), [](const auto& a, const auto& b) {
    return a.Trader.Score != b.Trader.Score ? a.Trader.Score > b.Trader.Score : a.Bbs < b.Bbs;
  });
  std::stable_sort(table.Teams.begin(), table.Teams.end(), [](const auto& a, const auto& b) {
    return a.Team.Score != b.Team.Score ? a.Team.Score > b.Team.Score : a.Bbs < b.Bbs;
  });
  // Ranks run 1, 2, 3 with no shared places, so tied scores still get different ranks.
  for (size_t i = 0; i < table.Traders.size(); ++i) table.Traders[i].Rank = static_cast<int>(i + 1);
  for (size_t i = 0; i < table.Teams.size(); ++i) table.Teams[i].Rank = static_cast<int>(i + 1);
  return table;
}

std::vector<std::string> LeagueTableLines(const LeagueTable& table) {
  std::vector<std::string> lines;
  lines.push_back("Rank BBS              Trader                          Score Ports Planets Team");
  for (const LeagueTraderRow& r : table.Traders)
    lines.push_back(RightField(4, std::to_string(r.Rank)) + " " + PadField(16, r.BbsName) + " " +
                    PadField(24, r.Trader.Alias) + FormatNumberField(static_cast<double>(r.Trader.Score), 13, 0, true) +
                    RightField(6, std::to_string(r.Trader.Ports)) + RightField(8, std::to_string(r.Trader.Planets)) +
                    RightField(5, std::to_string(r.Trader.Team)));
  if (table.Traders.empty()) lines.push_back("     No traders yet.");
  lines.push_back("");
  lines.push_back("Rank BBS              Team                                 Score");
  for (const LeagueTeamRow& r : table.Teams)
    lines.push_back(RightField(4, std::to_string(r.Rank)) + " " + PadField(16, r.BbsName) + " " +
                    PadField(3, std::to_string(r.Team.Number)) + " " + PadField(28, r.Team.Name) +
                    FormatNumberField(static_cast<double>(r.Team.Score), 13, 0, true));
  if (table.Teams.empty()) lines.push_back("     No teams yet.");
  return lines;
}

std::optional<std::string> LeagueTraderAlias(const LeagueState& state, int bbs, const std::string& alias) {
  const MemberStanding* m = state.Find(bbs);
  if (!m) return std::nullopt;
  for (const LeagueTrader& t : m->Traders)
    if (Folded(t.Alias) == Folded(alias)) return t.Alias;
  return std::nullopt;
}


std::optional<LeagueAddressee> FindLeagueAddressee(const std::string& typed) {
  const size_t at = typed.rfind('@');
  // Takes "@" followed by one to three digits: for "Bob@12", at = 3 and 6 - 3 = 3 passes, while
  // "Bob@1234" gives 5 and fails. rfind lets the alias itself contain "@".
  if (at == std::string::npos || at + 1 >= typed.size() || typed.size() - at > 4) return std::nullopt;
  int bbs = 0;
  for (size_t i = at + 1; i < typed.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(typed[i]))) return std::nullopt;
    bbs = bbs * 10 + (typed[i] - '0');
  }
  // The BBS must be a member of a config that loads; its faults are ignored here.
  if (!LeagueConfigExists()) return std::nullopt;
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  if (!config || !config->Member(bbs)) return std::nullopt;
  LeagueAddressee a;
  a.Bbs = bbs, a.BbsName = config->BbsName(bbs);
  std::string alias = typed.substr(0, at);
  ProperName(alias);
  // A state that cannot be read whole lists no one (the run that reads it stops).
  std::optional<std::string> listed =
      LeagueTraderAlias(LeagueStateToShow().value_or(LeagueState{}), bbs, alias);
  // Known only when the member's stored traders list this alias, ignoring case; Alias then takes
  // that listed spelling.
  a.Known = listed.has_value();
  a.Alias = listed.value_or(alias);
  return a;
}

// The config's name for a member comes first, then the name the state remembers, then "BBS n".
std::string LeagueBbsName(int bbs) {
  std::vector<std::string> faults;
  if (LeagueConfigExists())
    if (std::optional<LeagueConfig> config = LoadLeagueConfig(faults); config && config->Member(bbs))
      return config->BbsName(bbs);
  const std::optional<LeagueState> state = LeagueStateToShow();
  if (const MemberStanding* m = state ? state->Find(bbs) : nullptr; m && !m->Name.empty()) return m->Name;
  return "BBS " + std::to_string(bbs);
}

}  // namespace kt
