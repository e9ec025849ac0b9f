/*
 * Moves the ship along warps in three steps, each handing over by the Next value it returns. Move
 * asks for a sector and checks it against the current warps. FlyTo charges the turn, may divert
 * the ship into a black hole, and writes its new sector. Arrive runs the mine and fighter checks
 * there. LoadSector keeps g.Warps filled from the sector record.
 */
#include "game/play/movement.h"

#include <algorithm>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/encounter.h"
#include "game/combat/fighters_mines.h"
#include "game/game.h"
#include "game/play/turns.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

int Whole(double v) { return ClampedInt(v, Rounding::kHalfEven); }

// Reads the current sector's warp slots into the Game.
SectorRecord LoadSector(Game& g) {
  SectorRecord sector = DecodeSector(g.data().ReadRecord(g.SectorRec));
  for (size_t i = 0; i < g.Warps.size(); ++i) g.Warps[i] = Whole(sector.Warps[i]);
  return sector;
}

// The black hole throws the ship to a random sector, at a cost in turns.
int BlackHole(Game& g) {
  Session& io = g.io;
  io.Fore = 3;
  Alert(io, "A *-BLACK HOLE-* grabs you! You are lost in the galaxy!");
  LoadPlayer(g);
  // Negative turns count as none, so the loss draw never gets a negative bound; the loss is then
  // taken from the stored count as it stands.
  int turns = std::max(0, Whole(g.Ship.TurnsLeft));
  int loss = NestedRandom(io.random, io.clock, 3, turns);
  Alert(io, "You find your location but lost" + NumberText(loss) + " turns!");
  SetPlayerField(g, player_field::kTurnsLeft, g.Ship.TurnsLeft - loss);
  PlayTune(io, 5);
  int destination = RandomInt(io.random, io.clock, SectorCount(g));
  // A draw above 0.85 sends the ship to the Xannor's sector instead of the random one.
  if (io.random.Next() > 0.85) destination = g.config().XannorSector();
  return destination;
}

}  // namespace

Next Move(Game& g) {
  Session& io = g.io;
  if (OutOfTurns(g)) return Next::kMainPrompt;
  LoadSector(g);
  std::string text = "Warps lead to";
  for (int w : g.Warps)
    if (w != 0) text += "," + NumberText(w);
  PrintLineAfterBlank(io, text);
  PrintBlank(io);
  std::string answer;
  do {
    Prompt(io, "Move to which sector? ");
    answer = ReadNumberText(io);
  } while (answer == "M");
  double value = NumericValue(answer);
  // Any number outside 1 to the sector count goes back to the prompt without a message and without
  // costing a turn.
  if (value > SectorCount(g) || value < 1) return Next::kMainPrompt;
  if (value == g.Sector) {
    Alert(io, "That was quick! Felt like we didn't even move!");
    return Next::kMainPrompt;
  }
  // Compared as typed: a fraction matches no warp (and never an empty slot).
  if (std::find(g.Warps.begin(), g.Warps.end(), value) == g.Warps.end()) {
    Alert(io, "You can't get there from here.");
    return Next::kMainPrompt;
  }
  // The value already equals a warp, so it is whole and rounding toward zero changes nothing.
  return FlyTo(g, ClampedInt(value, Rounding::kTowardZero));
}

Next FlyTo(Game& g, int destination) {
  Session& io = g.io;
  PrintBlank(io);
  DeductTurn(g);
  g.SkipMines = false;
  // The generator is reseeded from the clock just before the black-hole draw; a draw above 0.996
  // replaces the chosen destination.
  io.random.Reseed(io.clock.SecondsSinceMidnight());
  if (io.random.Next() > 0.996) destination = BlackHole(g);
  int left = g.Sector;
  // The sector the ship leaves becomes its previous sector, written together with the new one from
  // a fresh read of the record.
  Record r = g.data().ReadRecord(g.PlayerRec);
  SetNumber(r, player_field::kSector, destination);
  SetNumber(r, player_field::kPreviousSector, left);
  g.data().WriteRecord(g.PlayerRec, r);
  return Next::kArrive;
}

Next Arrive(Game& g) {
  LoadPlayer(g);
  g.io.Fore = 3;
  SectorRecord sector = LoadSector(g);
  MineCheck(g, sector.Mines);
  // The sector is read again after the mine check, so the fighter check sees it as the mine check
  // left it.
  sector = LoadSector(g);
  if (HostileFighters(g, sector)) return Encounter(g);
  return Next::kRedisplaySector;
}

}  // namespace kt
