#pragma once
// The one way a ship dies in the game, whoever kills it: the records (see
// RecordShipDeath), the table of player sectors, the lines for the caller
// and the newspaper; the salvage a player killer takes from the wreck; and
// the end of the call when the current player's own ship is destroyed.

#include <string>

#include "game/combat/ship_death.h"

namespace kt {

struct Game;
class HeldReport;

// The name a killer goes by in the news: "The Xannor", "Mercenaries" or a
// player's alias.
std::string KillerName(Game& g, int killer);

// Removes `victim`'s ship; `killer` is the victim himself for a death
// without a player killer, -1 the Xannor. The titles line goes only to a
// killer who is the current player.
ShipDeath ShipDestroyed(Game& g, int victim, int killer);
// The same inside an action: the lines and the newspaper go to `report`,
// told once the action is committed.
ShipDeath ShipDestroyed(Game& g, int victim, int killer, HeldReport& report);

// What the current player (the killer) takes from `victim`'s wreck; the
// lines go to `out`, told once the action is committed.
void Salvage(Game& g, int victim, const ShipDeath& death, HeldReport& out);

// The current player's own ship is destroyed (by `killer`, himself when no
// one else is to blame): the death recorded unless the action that killed
// him has already recorded it, then the warning and the orderly end of the
// call.
[[noreturn]] void OwnShipDestroyed(Game& g, int killer = 0);

}  // namespace kt
