#pragma once
// Owning ports: buying the port of the current sector and the treasuries the
// player's ports hold.

#include "game/game.h"

namespace kt {

// Lists the player's ports with their treasuries and the totals; with
// `collect` the treasuries are moved into his credits and emptied.
void PortTreasuries(Game& g, bool collect);

}  // namespace kt
