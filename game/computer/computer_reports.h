#pragma once
// The ship's computer's reports on ports and on the player's own fighters
// and planets.

namespace kt {

struct Game;

// Whether the computer may report on sector s: not when fighters guard it
// that belong neither to the player nor to his team.
bool SectorVisible(Game& g, int s);

// Item 2: the prices of the port in a chosen sector.
void PortReport(Game& g);
// Item 7: every port in a range of sectors, one fixed-column line each.
void CompletePortReport(Game& g);
// Item 9: the planet in a chosen sector, as far as the player may see it.
void PlanetReport(Game& g);
// Item 11: the sectors the player's fighters hold.
void FighterFinder(Game& g);
// Item 13: the player's planets.
void PlanetFinder(Game& g);

}  // namespace kt
