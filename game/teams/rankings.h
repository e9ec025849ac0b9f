#pragma once
// The ship's computer's rankings of teams and players: the scoreboard
// bulletin as it stands or rebuilt first.

namespace kt {

struct Game;

// Item 4.
void ShowRankings(Game& g);

}  // namespace kt
