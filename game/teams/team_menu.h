#pragma once
// The team menu (T command): create, join or quit a team, find the team's
// members and resources, reinforce a defence force, and the captain's
// banish, password and name changes.

namespace kt {

struct Game;

// Runs the menu until the player leaves it with choice 1.
void TeamMenu(Game& g);

}  // namespace kt
