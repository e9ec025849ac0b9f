#pragma once
// The ship's computer's rankings of teams and players: the scoreboard
// bulletin as it stands or rebuilt first.

namespace kt {

struct Game;

// Item 4.
void ShowRankings(Game& g);

// After the bulletin is rebuilt: the web pages, when the door option --web
// names their folder, built from a copy of the records with the action
// lock let go. A page that cannot be written is told to the sysop on the
// local screen; the call goes on.
void UpdateWebSite(Game& g);

}  // namespace kt
