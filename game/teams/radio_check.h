#pragma once
// Showing radio messages: at login the broadcasts and the player's unread
// messages (each showing counts down), or the log of everything he sent and
// received that the file still holds.

#include <string>

namespace kt {

struct Game;

void CheckRadio(Game& g, int player, bool log);

// Who a radio message is from: a player's alias, the Xannor, a league
// member BBS, or the Mercenaries.
std::string RadioSenderName(Game& g, int sender);

}  // namespace kt
