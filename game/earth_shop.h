#pragma once
// Earth's shop in sector 1: ship's equipment, cloak energy, the anti-cloak
// device and the lottery.

#include "game/game.h"

namespace kt {

// Shows Earth's price list and today's clearance sales of the Trader's Guild.
void EarthReport(Game& g);

}  // namespace kt
