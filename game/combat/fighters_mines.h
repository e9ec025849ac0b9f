#pragma once
// Fighters left in a sector and sector mines: the F and D commands, the mine
// check of every arrival and the damage a mine field does to a ship.

namespace kt {

struct Game;
enum class Next;

// The F command: station fighters in the current sector or take them back.
Next DropTakeFighters(Game& g);
// The D command: lays sector mines where the player stands. Returns
// whether mines were laid.
bool LayMines(Game& g);
// Explodes the sector's mines against the current player one after the
// other; true when the ship lost its last hold: its death is then recorded
// with the blasts, and the caller ends the call (OwnShipDestroyed).
bool MineHit(Game& g);
// The mine check of an arrival: mines in the sector (unless the player just
// laid them) explode; a ship they destroy ends the call.
void MineCheck(Game& g, double sector_mines);

}  // namespace kt
