#pragma once
// What the player sees of his sector and ship: the sector display (with the
// sensor scan of the neighbouring sectors), the ship report and the credits.

#include <array>
#include <string>

namespace kt {

struct Game;

// Shows the player's sector, or with `sensors` each sector his warps lead to.
void ShowSector(Game& g, const std::array<int, 6>& warps, bool sensors);
// The I command: the ship report.
void ShowShipInfo(Game& g);
// The V command: the game's credits, the BBS and its sysop, the version.
void ShowCredits(Game& g);

// The owner of sector fighters as the sector display names him: "The Xannor",
// "Mercenaries", or a player's alias with his team.
std::string FighterOwnerName(Game& g, int owner);
// The name of player `record` as shown (the stored one without its padding).
std::string PlayerAlias(Game& g, int record);

}  // namespace kt
