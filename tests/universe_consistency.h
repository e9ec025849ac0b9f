#pragma once
// The tests' view of the game's consistency check (sysop/universe_check.h):
// the universe a test played in must keep what combat, deaths and the
// maintenance run keep.

#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/record_source.h"

namespace kt::testing {

// One line per fault (ConsistencyFaults); empty when the universe is
// consistent. `player_sectors` (indexed by player record) is the game's
// table of player sectors, or null.
std::vector<std::string> UniverseInconsistencies(const RecordSource& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors = nullptr);
std::vector<std::string> UniverseInconsistencies(const DataFile& data, const ConfigRecord& config,
                                                 const std::vector<int>* player_sectors = nullptr);

// A gtest expectation that UniverseInconsistencies finds nothing.
void ExpectUniverseConsistent(const RecordSource& data, const ConfigRecord& config,
                              const std::vector<int>* player_sectors = nullptr);
void ExpectUniverseConsistent(const DataFile& data, const ConfigRecord& config,
                              const std::vector<int>* player_sectors = nullptr);

}  // namespace kt::testing
