#pragma once
// Moving along warps, black holes, and the arrival checks.

namespace kt {

struct Game;
enum class Next;

// The M command.
Next Move(Game& g);
// The arrival checks in the player's sector; ends in the sector display.
Next Arrive(Game& g);

}  // namespace kt
