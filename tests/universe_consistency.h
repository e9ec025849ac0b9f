#pragma once
// The consistency of a universe that combat, deaths and the maintenance run
// must keep: every player's count of ports owned matches the ports that name
// him as owner, no sector holds fighters of a dead or free player, team
// slots and the players' team fields agree, and a dead player stands in
// sector 0 (also in the game's table of player sectors, when given).

#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"

namespace kt::testing {

// One text per fault found; empty when the universe is consistent.
// `player_sectors` (indexed by player record) is the game's table of player
// sectors, or null.
std::vector<std::string> UniverseInconsistencies(const DataFile& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors = nullptr);

// A gtest expectation that UniverseInconsistencies finds nothing.
void ExpectUniverseConsistent(const DataFile& data, const ConfigRecord& config,
                              const std::vector<int>* player_sectors = nullptr);

}  // namespace kt::testing
