#pragma once
// The planet thrusters: moving the planet the player is on to a
// neighbouring sector, for ten turns, with the player following it.

#include <array>
#include <optional>

namespace kt {

struct Game;
enum class Next;

// The ! command of the planet menu; none when the planet stays (back to
// the menu), otherwise where the player's move goes on.
std::optional<Next> PlanetThrusters(Game& g);

// Moves the planet in sector `here` to `destination`, which must be one of
// `warps`; it may explode on the way. Returns whether it was cancelled.
bool MovePlanet(Game& g, const std::array<int, 6>& warps, double destination, int here);

}  // namespace kt
