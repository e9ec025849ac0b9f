#pragma once
// A busy game for the web site's tests: the mid-game universe with hostile
// names (markup, '&', quotes and PC box characters in an alias, a team name
// and a planet name), and the real KTMAINT run over it.

#include <string>
#include <vector>

namespace kt::testing {

// The alias of player record 2, and the team and planet names, as stored (PC characters).
extern const std::string kHostileAlias;
extern const std::string kHostileTeam;
extern const std::string kHostilePlanet;

// Writes the busy game into the current directory.
void MakeBusyGame();

// Runs the real KTMAINT in the current directory with `args`; its exit
// status, with everything it printed in `output`.
int RunKtMaintProgram(const std::vector<std::string>& args, std::string* output = nullptr);

// The scoreboard bulletin the last run wrote.
std::vector<std::string> BulletinLines();

// The lines of the bulletin's players' or teams' table, split at its columns
// and trimmed; names as UTF-8.
std::vector<std::vector<std::string>> BulletinPlayerRows();
std::vector<std::vector<std::string>> BulletinTeamRows();

}  // namespace kt::testing
