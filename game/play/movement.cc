#include "game/play/movement.h"

#include <algorithm>
#include <optional>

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

// Where the black hole throws the ship, and the turns it costs.
struct BlackHoleFall {
  int destination = 0;
  int loss = 0;
};

BlackHoleFall BlackHole(Game& g, double turns_left) {
  Session& io = g.io;
  BlackHoleFall fall;
  fall.loss = NestedRandom(io.random, io.clock, 3, std::max(0, Whole(turns_left)));
  fall.destination = RandomInt(io.random, io.clock, SectorCount(g));
  if (io.random.Next() > 0.85) fall.destination = g.config().XannorSector();
  return fall;
}

void ShowBlackHole(Game& g, const BlackHoleFall& fall) {
  Session& io = g.io;
  io.Fore = 3;
  Alert(io, "A *-BLACK HOLE-* grabs you! You are lost in the galaxy!");
  Alert(io, "You find your location but lost" + NumberText(fall.loss) + " turns!");
  PlayTune(io, 5);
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
  return FlyTo(g, ClampedInt(value, Rounding::kTowardZero));
}

Next FlyTo(Game& g, int destination) {
  Session& io = g.io;
  PrintBlank(io);
  // The spent turn, a black hole's cost and the new sector are one write;
  // what happened is told after it.
  RecordTransaction move(g.data());
  const double turns = SpendTurn(g);
  const bool strike = TurnStrikeDrawn(g);
  g.SkipMines = false;
  io.random.Reseed(io.clock.SecondsSinceMidnight());
  std::optional<BlackHoleFall> fall;
  if (io.random.Next() > 0.996) {
    fall = BlackHole(g, turns);
    destination = fall->destination;
  }
  const int left = g.Sector;
  Record r = g.data().ReadRecord(g.PlayerRec);
  if (fall) SetNumber(r, player_field::kTurnsLeft, turns - fall->loss);
  SetNumber(r, player_field::kSector, destination);
  SetNumber(r, player_field::kPreviousSector, left);
  g.data().WriteRecord(g.PlayerRec, r);
  move.Commit();
  TurnSpent(g, turns, strike);
  if (fall) ShowBlackHole(g, *fall);
  return Next::kArrive;
}

Next Arrive(Game& g) {
  LoadPlayer(g);
  g.io.Fore = 3;
  SectorRecord sector = LoadSector(g);
  MineCheck(g, sector.Mines);
  sector = LoadSector(g);
  if (HostileFighters(g, sector)) return Encounter(g);
  return Next::kRedisplaySector;
}

}  // namespace kt
