#pragma once
// Removing a player from the game: the record freed and every trace of him
// gone (team slot, planets, fighters, radio messages, others' killed-by).

#include <functional>
#include <string>
#include <vector>

#include "maint/maint.h"

namespace kt {

// The killed-by mark of a player whose killer was deleted.
constexpr double kDeletedKiller = -98;

void DeletePlayer(Maint& m, int p);
// Deletes the players of `players` (record numbers, each once), as deleting
// them one after another would (no deletion changes what another one
// finds), with one pass over the planets, sectors, radio messages and players.
void DeletePlayers(Maint& m, const std::vector<int>& players);
// The deletion's removal of a player's fighters in space: every sector whose
// fighters belong to p is left with none and no owner. Returns the sectors.
std::vector<int> RemoveFightersOf(RecordSource& data, const ConfigRecord& config, int p);
// The same for every owner that `gone` holds.
std::vector<int> RemoveFightersOf(RecordSource& data, const ConfigRecord& config,
                                  const std::function<bool(double)>& gone);
// The player's line leaves the alias file when the run writes its files.
void RemoveAlias(Maint& m, const std::string& alias);

}  // namespace kt
