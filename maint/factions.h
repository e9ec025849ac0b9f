#pragma once
// What the two computer factions share: the path finder over the run's star
// map, the destruction of a ship, and names of fighter owners.

#include <string>
#include <vector>

#include "maint/maint.h"

namespace kt {

constexpr int kXannor = -1;
constexpr int kMercenaries = -2;

// The course from `from` to `to`: the sectors after `from`, ending with `to`;
// the game's shortest path (fewest warps, the first found in slot order).
// Empty when from = to, or when no path exists (then the error line goes to
// the newspaper and the console). The warps are loaded once per run.
std::vector<int> FindPath(Maint& m, int from, int to);

// Destroys player p's ship in the universe: p is marked killed by `killer`,
// leaves his sector, loses his ports (their treasuries emptied) and his team
// slot; his fighters in space become the Mercenaries'.
void KillPlayer(Maint& m, int p, int killer);

// The alias of player record p; "" for a number that names no player.
std::string PlayerAlias(Maint& m, double p);

// Sector fields of the run's universe.
double SectorNumber(Maint& m, int s, int offset);
void SetSectorNumber(Maint& m, int s, int offset, double value);

}  // namespace kt
