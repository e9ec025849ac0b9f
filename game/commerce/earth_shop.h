#pragma once
// Earth's shop in sector 1: ship's equipment at fixed or discounted prices,
// cloak energy, the anti-cloak device, the lottery, and the Trader's Guild
// clearance sales that last for the rest of the call.

#include <array>

#include "game/game.h"

namespace kt {

// The shop's prices, in the order of its price list (items 1 to 9, then A).
std::array<double, 10> EarthPrices(const Game& g);

// Shows Earth's ownership line, the price list and, on the first report of a
// visit, the clearance sales.
void EarthReport(Game& g);

// The shop, entered by docking in sector 1; ends when the player leaves.
Next EarthShop(Game& g);

// Announces the clearance sales; with `new_sales` items without a sale may
// get one.
void ClearanceSale(Game& g, bool new_sales);

// Takes `total` from the player; the owner of Earth's port, when someone
// else, gets it in the port's treasury.
void ChargeAtEarth(Game& g, double total);

}  // namespace kt
