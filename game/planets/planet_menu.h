#pragma once
// The planet menu of a player who has landed on CurrentPlanet: taking and
// storing goods, fighters, missiles and mines, ground forces, the bank,
// the name and the thrusters.

#include "gamedata/records.h"

namespace kt {

struct Game;
enum class Next;

// The planet display, then its commands until one leaves the planet.
Next PlanetMenu(Game& g);

// Writes a planet and the player's ship as one move between them: the side
// that gives is written first, so that a cut between the two writes loses
// what moved instead of doubling it.
void WriteMove(Game& g, int planet_rec, const PlanetRecord& planet, const PlayerRecord& ship, bool ship_gives);

}  // namespace kt
