#pragma once
// The L command: landing on the planet of the player's sector (with
// permission, after its owner's death, or by force), or buying a new
// planet where there is none.

namespace kt {

struct Game;
enum class Next;

// The L command (main prompt, computer, Earth shop).
Next Land(Game& g);

// Whether CurrentPlanet lets the player land: his own, a team mate's, one
// without ground forces, or one whose owner is dead (he becomes governor).
bool LandingPermission(Game& g);

// Whether the player, landed on CurrentPlanet, may stay: the planet is
// still in his sector and still lets him land (another may have captured,
// destroyed or moved it while he chose). When not, he is told.
bool StillLanded(Game& g);

// A forced landing on CurrentPlanet with `attackers` units from the ship.
// Returns whether it failed.
bool GroundAssault(Game& g, double attackers);

}  // namespace kt
