#pragma once
// Trading at a port: the port's refresh of stock and prices, its commerce
// report and the docking session where the player sells and buys ore,
// organics and equipment.

#include "game/game.h"

namespace kt {

// Brings port `port` up to the present (stock grows by its production for
// the days passed, at most ten; stock is kept to ten days of production by
// raising the production), stamps and writes it, and leaves it in g.Port
// with its current prices in g.PortPrices.
void RefreshPort(Game& g, int port);
// The port's stock grown by its production from its last refresh to `today`
// at `minute` (at most ten days; a stamp ahead of the clock counts as ten
// days, unless it is rounding only), stamped with that time.
void GrowPort(PortRecord& p, double today, double minute);

// The price of one unit: the base price moved by the stock against ten days
// of production times the sensitivity; whole credits, at least 1.
double PortPrice(double base_price, double status, double units, double production);

// The ownership line of a port: its owner (or "YOU" with the treasury), or
// "** UNOWNED PORT **".
void ShowPortOwner(Game& g, const PortRecord& port);

// Shows the ownership line, then the port's three commodity lines with the
// prices left by RefreshPort.
void CommerceReport(Game& g, int port);

// The P command: docks at the port of the player's sector (Earth's shop in
// sector 1), sells, then buys.
Next Dock(Game& g);

// The port number of sector `sector`; 0 when there is none (or the sector
// names a port the universe does not have).
int SectorPort(Game& g, int sector);

// Adds `amount` (negative to take) to the player's credits on record.
void AddCredits(Game& g, double amount);

// The player's holds not taken by cargo.
double EmptyHolds(const PlayerRecord& p);

}  // namespace kt
