#pragma once
// A planet as the game deals with it: its record, the items it stores and
// the ship carries, bringing it up to date, its display and its name.

#include <optional>
#include <string>

#include "gamedata/records.h"

namespace kt {

struct Game;

// The items of the planet menu, numbered 1 to 7 as the game shows them.
constexpr int kItemOre = 1;
constexpr int kItemFighters = 4;
constexpr int kItemMissiles = 5;
constexpr int kItemMines = 6;
constexpr int kItemCredits = 7;
// The label of item 1..7 ("Ore.......", ..., "Credits...").
const char* ItemLabel(int item);

// The planet's stock of item 1..6 and the ship's amount of it.
double& PlanetStock(PlanetRecord& p, int item);
double& ShipAmount(PlayerRecord& s, int item);

// Free cargo holds: holds less the ore, organics and equipment on board.
double FreeHolds(const PlayerRecord& s);

// A stored record number (owner, killed-by) as an int; values far outside
// any record become 0.
int StoredRecord(double v);

// Reads and writes the planet of record `rec`. Writing stores its number
// fields only and leaves the name bytes as they are.
PlanetRecord ReadPlanet(Game& g, int rec);
void WritePlanet(Game& g, int rec, const PlanetRecord& p);

// Writes the ship's cargo, fighters, missiles, mines, credits and ground
// forces into the player's record.
void WriteShip(Game& g, const PlayerRecord& ship);

// The record of the planet in sector s; 0 when it has none.
int SectorPlanetRecord(Game& g, int s);

// Brings the planet in sector s up to date (CurrentPlanet becomes its
// record); nothing when the sector has none.
void UpdatePlanet(Game& g, int s);
// Planet record `rec` grown to the present, not written (for an action
// that writes it with its other changes).
PlanetRecord PlanetAsOfNow(Game& g, int rec);

// The planet display of the planet in sector s, brought up to date first.
void ShowPlanet(Game& g, int s);

// Asks for a new name of CurrentPlanet until the player accepts one; none
// for The Wanderer and the Xannor planet, for an empty or a forbidden name.
std::optional<std::string> AskPlanetName(Game& g);
// The N command: a name accepted is written into CurrentPlanet.
void NamePlanet(Game& g);

}  // namespace kt
