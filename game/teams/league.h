#pragma once
// The league in the game: the ship's computer's league standings.

namespace kt {

struct Game;

// Whether the game folder belongs to a league (ktleague.cfg is there).
bool InLeague();
// The league table, paged.
void ShowLeagueStandings(Game& g);

}  // namespace kt
