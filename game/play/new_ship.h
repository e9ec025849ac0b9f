#pragma once
// The ship a player gets when he enters the game or calls after his death:
// the start values of every ship field. Shared by the login and the sysop's
// revive, so both fit out a ship the same way.

#include "gamedata/config.h"
#include "gamedata/record.h"

namespace kt {

// Writes the new ship's fields into a player record (`config` as the game
// corrects it); the alias, its length, the score and the reserved bytes keep
// their values.
void FitNewShip(Record& rec, const ConfigRecord& config, double today);

}  // namespace kt
