#pragma once
// Moving along warps, black holes, and the arrival checks.

namespace kt {

struct Game;
enum class Next;

// The M command.
Next Move(Game& g);
// The flight of an accepted move to `destination` (also the planet
// thrusters'): a turn, the black-hole chance, the ship's new sector; then
// the arrival checks.
Next FlyTo(Game& g, int destination);
// The arrival checks in the player's sector; ends in the sector display.
Next Arrive(Game& g);

}  // namespace kt
