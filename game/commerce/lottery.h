#pragma once
// The Intergalactic Pick-6 lottery at Earth's shop.

#include <array>
#include <string>

#include "game/game.h"

namespace kt {

// Shop item 5: a ticket of 5 credits when the day's plays allow it.
void PlayLottery(Game& g);

// Says how many plays a day are allowed and counts this one; false when
// gambling is banned or the day's plays are used up.
bool LotteryAllowed(Game& g);

// Draws six digits against the six characters entered and settles the
// ticket and the prize together before the digits are shown;
// false (nothing drawn) when the entry is not six characters long.
bool LotteryDraw(Game& g, const std::string& entry);

// The drawn digits found among the entered characters, each character used
// at most once; positions do not matter.
int LotteryMatches(const std::string& entry, const std::array<int, 6>& drawn);

}  // namespace kt
