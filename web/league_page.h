#pragma once
// The league page, league.html: the league table of every member BBS's
// traders and teams, and each member's last packet.

#include <string>

#include "league/league_table.h"
#include "web/pages.h"

namespace kt {

constexpr const char* kLeaguePage = "league.html";

std::string LeaguePage(const SiteFacts& facts, const LeagueConfig& config, const LeagueState& state,
                       const LeagueTable& table);

}  // namespace kt
