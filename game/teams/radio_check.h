#pragma once
// Showing radio messages: at login the broadcasts and the player's unread
// messages (each showing counts down), or the log of everything he sent and
// received that the file still holds.

namespace kt {

struct Game;

void CheckRadio(Game& g, int player, bool log);

}  // namespace kt
