#pragma once
// The defended-sector encounter: a sector held by fighters that are neither
// the player's nor his team's can only be left, fought, bribed or quit.

#include <optional>

#include "gamedata/records.h"

namespace kt {

struct Game;
enum class Next;

// The Xannor's and the Mercenaries' fighters always bar the player; a
// player's fighters unless they are his own or a team mate's.
bool HostileFighters(Game& g, const SectorRecord& sector);

// Opened by the arrival checks in a sector with hostile fighters: the
// sector, the warning and the encounter menu.
Next Encounter(Game& g);

// The menu's options, each ending where the menu hands control back.
Next Retreat(Game& g);
// A battle of `committed` fighters on board against the sector's fighters;
// nullopt when it goes back to the encounter menu (at once, untouched, when
// the ship has no fighters).
std::optional<Next> Battle(Game& g, double committed);

}  // namespace kt
