#pragma once
// Teams as the rest of the game sees them.

#include <string>

namespace kt {

struct Game;

// The name of team t (1..50); empty when it has none or t is out of range.
std::string TeamName(Game& g, int team);

}  // namespace kt
