/*
 * Stations fighters in the current sector, lays sector mines, and explodes a sector's mines
 * against a ship that arrives. DropTakeFighters and LayMines ask the player for an amount, then
 * reload the player and the sector so the answer is checked against the state as it now stands,
 * and write ship and sector in one RecordTransaction. LayMines sets g.SkipMines, which makes
 * MineCheck pass over the mines just laid. Otherwise MineCheck calls MineHit, which spends one
 * mine per round: the blast strikes the shields first and, once they are gone, the ship through
 * DamageShip. All the blasts are committed together.
 */
#include "game/combat/fighters_mines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/game.h"
#include "game/play/turns.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// The Union's home sectors, where nobody may leave fighters or mines.
constexpr int kLastUnionSector = 7;

// One explosion's damage to a ship without shields, row by row; each loss is
// at most what the ship has. Returns true when the last hold is gone.
bool DamageShip(Game& g, PlayerRecord& p) {
  Session& io = g.io;
  Random& rnd = io.random;
  Clock& clock = io.clock;
  auto report = [&](double loss, const char* text) { PrintLine(io, "Lost" + NumberText(loss) + text); };
  // Draws a loss capped at the amount held. For example, with 7 mines aboard and a draw of 12, the
  // loss is 7.
  auto nested = [&](double amount) { return std::min<double>(amount, NestedRandom(rnd, clock, 3, WholeCount(amount))); };
  auto plain = [&](double amount) { return std::min<double>(amount, RandomInt(rnd, clock, WholeCount(amount))); };

  if (p.Fighters > 0) {
    // The fighters' draw does not depend on how many are aboard; only the cap does.
    double loss = std::min<double>(p.Fighters, NestedRandom(rnd, clock, 3, 40000));
    p.Fighters -= loss;
    report(loss, " fighters!");
  }
  // Cloak is held as a negative number here, so adding the loss moves it back toward zero.
  if (p.Cloak < 0) {
    double loss = plain(-p.Cloak);
    p.Cloak += loss;
    report(loss, " days cloak!");
  }
  if (p.Missiles > 0) {
    double loss = plain(p.Missiles);
    p.Missiles -= loss;
    report(loss, " Missiles!");
  }
  if (p.SensorRobots > 0) {
    double loss = plain(p.SensorRobots);
    p.SensorRobots -= loss;
    report(loss, " robots!");
  }
  if (p.Mines > 0) {
    double loss = nested(p.Mines);
    p.Mines -= loss;
    report(loss, " mines!");
  }
  const char* cargo_text[3] = {" holds of ore!", " holds of organics!", " holds of equipment!"};
  for (int c = 0; c < 3; ++c) {
    double& amount = p.Cargo[static_cast<size_t>(c)];
    if (!(amount > 0)) continue;
    double loss = nested(amount);
    amount -= loss;
    report(loss, cargo_text[c]);
  }
  // Empty holds are counted after this blast's cargo losses, so cargo just lost frees room that
  // this step can then destroy.
  const double empty = p.Holds - p.Cargo[0] - p.Cargo[1] - p.Cargo[2];
  if (!(empty > 0)) return false;
  double loss = nested(empty);
  p.Holds -= loss;
  report(loss, " empty holds!");
  // Losing the last hold is what destroys the ship. For example, 10 empty holds with a loss of 10
  // leave Holds at 0, and the result is true.
  if (p.Holds < 1) {
    p.Holds = 0;
    return true;
  }
  return false;
}

}  // namespace

Next DropTakeFighters(Game& g) {
  Session& io = g.io;
  PrintLine(io, "<Drop/Take Fighters>");
  LoadPlayer(g);
  if (g.Sector <= kLastUnionSector) {
    Alert(io, "You can't leave fighters in the Union (sectors 1-7)");
    return Next::kMainPrompt;
  }
  SectorRecord sector = DecodeSector(g.data().ReadRecord(g.SectorRec));
  // Fighters the player already owns here count as available, so the answer sets the new total in
  // the sector rather than an amount added to it.
  const bool own = sector.FighterOwner == g.PlayerRec;
  if (sector.Fighters > 0 && !own) {
    Alert(io, "There are already fighters in this sector!");
    return Next::kMainPrompt;
  }
  const double in_sector = own ? sector.Fighters : 0;
  const double available = g.Ship.Fighters + in_sector;
  PrintLine(io, "You have" + NumberText(available) + " fighters available.");
  Prompt(io, "How many fighters do you want defending this sector? ");
  std::optional<double> answer = ReadAmount(io);
  if (!answer) return Next::kMainPrompt;
  // Whole fighters only; an answer of 12.7 stations 12.
  const double quantity = std::floor(*answer);
  // Another node may have fought here, or laid fighters here, while he chose.
  LoadPlayer(g);
  sector = DecodeSector(g.data().ReadRecord(g.SectorRec));
  if (sector.Fighters > 0 && sector.FighterOwner != g.PlayerRec) {
    Alert(io, "There are already fighters in this sector!");
    return Next::kMainPrompt;
  }
  // For example, 100 fighters aboard with 50 of his own in the sector and an answer of 120 leave
  // 30 on board. An answer of 200 would leave -50 and is refused.
  const double on_board = g.Ship.Fighters + (sector.FighterOwner == g.PlayerRec ? sector.Fighters : 0) - quantity;
  if (on_board < 0) {
    Alert(io, "You don't have that many ships available");
    return Next::kMainPrompt;
  }
  // The side that gives fighters up is written first.
  auto write_sector = [&] {
    Record r = g.data().ReadRecord(g.SectorRec);
    SetNumber(r, sector_field::kFighters, quantity);
    SetNumber(r, sector_field::kFighterOwner, g.PlayerRec);
    g.data().WriteRecord(g.SectorRec, r);
  };
  auto write_ship = [&] { SetPlayerField(g, player_field::kFighters, on_board); };
  RecordTransaction move(g.data());
  // When the sector's count rises, fighters leave the ship, so the ship is written first.
  // Otherwise they come back from the sector, so the sector is written first.
  if (quantity > (sector.FighterOwner == g.PlayerRec ? sector.Fighters : 0)) {
    write_ship();
    write_sector();
  } else {
    write_sector();
    write_ship();
  }
  move.Commit();
  PrintLine(io, "Done.  You have" + NumberText(on_board) + " fighter(s) in your fleet.");
  PlayTune(io, 4);
  return Next::kMainPrompt;
}

bool LayMines(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  // A negative mine count is reset to zero before the check below.
  if (g.Ship.Mines < 0) {
    SetPlayerField(g, player_field::kMines, 0);
    LoadPlayer(g);
  }
  if (g.Ship.Mines < 1) {
    Alert(io, "You don't HAVE any sector mines!");
    return false;
  }
  if (g.Sector <= kLastUnionSector) {
    Alert(io, "The Union doesnt like the home 7 sectors mined!");
    return false;
  }
  PrintBlank(io);
  Prompt(io, "You have" + NumberText(g.Ship.Mines) + " mines. Drop how many? [0] -=>");
  std::optional<double> quantity = ReadAmount(io);
  if (!quantity || *quantity < 1) return false;
  LoadPlayer(g);  // as it stands now
  // The reloaded count is used here, so mines spent while he answered cannot be laid again.
  if (*quantity > g.Ship.Mines) return false;
  // Keeps MineCheck from setting off the mines he has just laid.
  g.SkipMines = true;
  RecordTransaction laying(g.data());
  SetPlayerField(g, player_field::kMines, g.Ship.Mines - *quantity);
  g.data().SetNumber(g.SectorRec, sector_field::kMines, g.data().GetNumber(g.SectorRec, sector_field::kMines) + *quantity);
  laying.Commit();
  io.Fore = 6;
  PrintBlank(io);
  io.Bright = 1;
  io.Blink = 1;
  PrintLine(io, "Sector" + NumberText(g.Sector) + " is now mined!");
  PlayTune(io, 4);
  return true;
}

bool MineHit(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  PrintBlank(io);
  io.Blink = 1;
  PrintLine(io, "** Sector is Mined!! **");
  PlayTune(io, 5);
  // Queued commands are dropped, so nothing that was typed ahead runs after the blasts.
  io.CommandStack.clear();
  AppendNews(g.PlayerName + " hit sector mines in sector" + NumberText(g.Sector) + "!");
  bool destroyed = false;
  PlayerRecord p;
  // The mines spent and the damage they did are one action, written
  // together after the last blast (nothing waits for a key in between).
  RecordTransaction blasts(g.data());
  for (;;) {
    const double mines = g.data().GetNumber(g.SectorRec, sector_field::kMines);
    // A fraction of a mine explodes as a whole one and leaves none behind.
    double remaining = std::max(0.0, mines - 1);
    if (remaining == mines) remaining = 0;  // a count too large to count down is damage: one blast ends it
    g.data().SetNumber(g.SectorRec, sector_field::kMines, remaining);
    PrintLine(io, "There are" + NumberText(mines) + " mines here!");
    Record rec = g.data().ReadRecord(g.PlayerRec);
    p = DecodePlayer(rec);
    if (p.Shields > 0) {
      // Each blast takes 0 to 1000 shield units.
      p.Shields -= std::floor(io.random.Next() * 1001);
      if (p.Shields < 1) {
        p.Shields = 0;
        io.Fore = 7;
        io.Bright = 1;
        io.Blink = 1;
        PrintLine(io, "Shields disintegrated!");
        io.Fore = 3;
      } else {
        io.Bright = 1;
        PrintLine(io, "Shields down to" + NumberText(p.Shields) + " units!");
      }
    } else {
      // Hull damage comes only from a blast that finds the shields already at zero or below.
      destroyed = DamageShip(g, p);
    }
    EncodePlayer(p, rec);
    g.data().WriteRecord(g.PlayerRec, rec);
    PlayTune(io, 2);
    // Each round reads the sector's mines and the player's record again. The loop stops when no
    // mines remain or the ship is gone.
    if (!(remaining > 0) || destroyed) break;
  }
  blasts.Commit();
  AppendNews("Shields reduced to" + NumberText(p.Shields) + " units!");
  LoadPlayer(g);
  return destroyed;
}

void MineCheck(Game& g, double sector_mines) {
  // The !(x > 0) form also treats a NaN count as no mines.
  if (!(sector_mines > 0) || g.SkipMines) return;
  if (MineHit(g)) OwnShipDestroyed(g);
}

}  // namespace kt
