#pragma once
// Login: the caller's alias, his player record (a new one for a newcomer),
// the day's turns, news of a ship lost in his absence, and the way into the
// game.

#include <optional>
#include <string>

#include "gamedata/alias_file.h"
#include "gamedata/record.h"

namespace kt {

struct Game;
enum class Next;

// The last alias line for these real names, if any.
std::optional<AliasEntry> FindAlias(const std::string& first, const std::string& last);
// True when some line already carries this alias (first word + " " + rest).
bool AliasTaken(const std::string& alias);

// Replaces the caller's names by his alias; runs the alias dialogue for a newcomer.
void ChooseAlias(Game& g);
// From the welcome to the arrival in the player's sector; ends the call
// (EndCall) when the game is full or the player killed himself today.
Next Login(Game& g);
// The first steps of a known player's call.
void Logon(Game& g);
// Gives player record `record` a new ship.
void InitShip(Game& g, int record);
// The fields of a new ship, set in `rec` (not written).
void FitOutShip(Game& g, Record& rec);
// The offer of the players' instructions.
void OfferInstructions(Game& g);

}  // namespace kt
