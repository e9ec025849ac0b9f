#pragma once
// Owning ports: buying the port of the current sector, and the treasuries
// of the player's ports, where other players' purchases wait for him.

#include "game/game.h"

namespace kt {

// The price of port `port` as it stands: Earth's is fixed, any other costs
// its three productions together.
double PortPriceToBuy(int port, const PortRecord& p);

// The B command: buys the port of the player's sector, from its owner when
// it has one.
Next BuyPort(Game& g);

// Lists the player's ports with their treasuries and the totals; with
// `collect` (the $ command) the treasuries are moved into his credits and
// his count of ports is set to the number found.
void PortTreasuries(Game& g, bool collect);

}  // namespace kt
