#pragma once
// Attacking the ship of another player in the same sector (the A command),
// and the exchange of fighters against a ship's shields that every battle
// with a ship uses.

namespace kt {

struct Game;
class HeldReport;
class Random;
enum class Next;

// Fighters with no enemy fighters left attack shields until either is
// gone; both are updated. The report gets what is left of each.
void FightersVsShields(Random& random, double& fighters, double& shields, HeldReport& out);

// The radio message to a player whose fighters the current player shot down.
void FightersDestroyedRadio(Game& g, double count, int victim);

// The A command.
Next AttackShip(Game& g);

}  // namespace kt
