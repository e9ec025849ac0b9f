#pragma once
// Trading at a port: the port's refresh of stock and prices, its offers and
// the docking session where the player sells and buys the three commodities.

#include "game/game.h"

namespace kt {

// Brings the port's stock and production up to the present and stamps it.
void RefreshPort(Game& g, int port);

// Shows the port's owner line, then its three commodity lines with prices.
void CommerceReport(Game& g, int port);

}  // namespace kt
