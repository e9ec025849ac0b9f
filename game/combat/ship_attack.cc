/*
 * Runs the A command's battle. A target is picked from live ships in the player's sector, and the
 * fighters he commits trade losses with the target's in a random exchange. Survivors then wear
 * down the target's shields through FightersVsShields, and a ship left without shields is
 * destroyed, with salvage, and its mines are added to the sector's. Every record change goes into
 * one RecordTransaction; the held report, the radio message and any mine strike against the
 * attacker come only after the commit.
 */
#include "game/combat/ship_attack.h"

#include <algorithm>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/combat/fighters_mines.h"
#include "game/game.h"
#include "game/play/presence.h"
#include "game/held_report.h"
#include "game/play/sector_display.h"
#include "game/teams/radio.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// Picks the ship to attack from the ships in the player's sector; 0 when
// none is chosen.
int ChooseTarget(Game& g) {
  Session& io = g.io;
  bool met = false;
  // Player records run from 2 to the last player record, in record order, and the first ship he
  // does not refuse becomes the target.
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    if (r == g.PlayerRec || PlayerSectorOf(g, r) != g.Sector) continue;
    PlayerRecord p = DecodePlayer(g.data().ReadRecord(r));
    if (p.IsFree() || p.IsDead()) continue;
    met = true;
    if (p.Team > 0 && p.Team == g.Ship.Team) {
      PrintLine(io, "NOT attacking team member " + ShownName(p.Alias) + "!");
      continue;
    }
    // Any answer but N, an empty one included, picks this ship.
    const std::string answer = AskYesNo(io, "Attack " + ShownName(p.Alias) + " (Y/N)[Y]? ");
    if (answer != "N") return r;
  }
  // met also counts team members and refused ships, so a sector with ships but no target chosen
  // gets a different message from an empty one.
  if (met) PrintLine(io, "There are no other ships in this sector.");
  else Alert(io, "There's no one here!");
  return 0;
}

}  // namespace

void FightersVsShields(Random& random, double& fighters, double& shields, HeldReport& out) {
  // Steps are 100 while both sides exceed 100, then 1, and each step is an even draw: fighters 250
  // against shields 150 move by 100 until either is 100 or less, then by 1.
  while (fighters > 0 && shields > 0) {
    const double step = fighters > 100 && shields > 100 ? 100 : 1;
    if (random.Next() >= 0.5) fighters -= step;
    else shields -= step;
  }
  // One step can overshoot a fractional remainder (0.5 less 1 gives -0.5); the clamp keeps both at
  // zero or above.
  fighters = std::max(0.0, fighters);
  shields = std::max(0.0, shields);
  out.Line("Fighters remaining:" + NumberText(fighters));
  out.Line("Shields reduced to:" + NumberText(shields));
}

void FightersDestroyedRadio(Game& g, double count, int victim) {
  TransmitRadio(g, victim, -2, g.PlayerName + " destroyed" + NumberText(count) + " of your fighters!");
}

Next AttackShip(Game& g) {
  Session& io = g.io;
  PrintLine(io, "<Attack>");
  LoadPlayer(g);
  if (!(g.Ship.Fighters > 0)) {
    Alert(io, "You don't have any fighters.");
    return Next::kMainPrompt;
  }
  const int target = ChooseTarget(g);
  if (target == 0) return Next::kArrive;
  Prompt(io, "You have" + NumberText(g.Ship.Fighters) + ". How many fighters do you wish to use [0]? ");
  std::optional<double> answer = ReadAmount(io);
  if (!answer || *answer < 1) return Next::kMainPrompt;
  const double committed = *answer;
  // The ship may have left, died or cloaked while he chose.
  if (PlayerSectorOf(g, target) != g.Sector) {
    Alert(io, "That ship is no longer here!");
    return Next::kMainPrompt;
  }
  // The defender's fighters are read and the ship reloaded after the wait, so the check below
  // compares against the player's current count.
  double enemy = g.data().GetNumber(target, player_field::kFighters);
  LoadPlayer(g);
  if (committed > g.Ship.Fighters) {
    Alert(io, "You only have" + NumberText(g.Ship.Fighters) + "!");
    return Next::kMainPrompt;
  }
  // The fight, the assault on the shields, a kill with its salvage and the
  // wreck's mines joining the sector's field are one action, decided first
  // and committed before the caller is told any of it.
  HeldReport out;
  out.Tune(2);
  double lost = 0;
  double destroyed = 0;
  enemy = std::max(0.0, enemy);
  // Steps are 750 while both sides have more than 1000 left, else 1. A draw less CloakBonus above
  // 0.45 costs the attacker a fighter, so a larger CloakBonus favours him: with CloakBonus 0.1, a
  // draw of 0.5 gives 0.4 and destroys an enemy fighter.
  while (lost < committed && destroyed < enemy) {
    const double step = committed - lost > 1000 && enemy - destroyed > 1000 ? 750 : 1;
    io.random.Reseed(io.clock.SecondsSinceMidnight());
    if (io.random.Next() - g.CloakBonus > 0.45) lost += step;
    else destroyed += step;
  }
  // A fraction committed or defending is lost whole, never more than there was.
  lost = std::min(lost, committed);
  destroyed = std::min(destroyed, enemy);
  const double survivors = committed - lost;
  enemy -= destroyed;
  double shields = g.data().GetNumber(target, player_field::kShields);
  // on_board is what stayed aboard; his new count is on_board plus the fighters that outlived both
  // the enemy fighters and the shields.
  const double on_board = g.Ship.Fighters - committed;
  out.Blank().Line("You lost" + NumberText(lost) + " fighter(s)," + NumberText(on_board + survivors) + " remain.");
  out.Line("You destroyed" + NumberText(destroyed) + " enemy fighters," + NumberText(enemy) + " remain.");
  // Shields are attacked only when no enemy fighter is left and some of his survive; a target
  // already at zero shields skips FightersVsShields and is destroyed at once.
  const bool assault = !(enemy > 0) && survivors > 0;
  double left = survivors;  // the survivors the shields did not destroy
  if (assault) {
    out.Blank().Line("Fighters eliminated! Attacking the ship!");
    if (shields > 0) FightersVsShields(io.random, left, shields, out);
  }
  const bool kill = assault && !(shields > 0);
  // Read before the transaction, so his mines are known as they stood before ShipDestroyed and the
  // mine transfer write to his record.
  const PlayerRecord victim = DecodePlayer(g.data().ReadRecord(target));
  {
    RecordTransaction fight(g.data());
    SetPlayerField(g, player_field::kFighters, std::max(0.0, on_board + left));
    g.data().SetNumber(target, player_field::kFighters, enemy);
    g.data().SetNumber(target, player_field::kShields, shields);
    if (kill) {
      out.Tune(3);
      ShipDeath death = ShipDestroyed(g, target, g.PlayerRec, out);
      Salvage(g, target, death, out);
      // His own mines are zeroed and the same number is added to the sector record's mines.
      if (victim.Mines > 0) {
        g.data().SetNumber(target, player_field::kMines, 0);
        g.data().SetNumber(g.SectorRec, sector_field::kMines,
                           g.data().GetNumber(g.SectorRec, sector_field::kMines) + victim.Mines);
        const std::string text = "  -  " + ShownName(victim.Alias) + " had sector mines! They EXPLODED!";
        out.Alert(text).News(text);
      }
    }
    fight.Commit();
  }
  // The radio message and the report go out only after the commit, so nothing is told of a fight
  // that was not stored.
  if (destroyed > 0) FightersDestroyedRadio(g, destroyed, target);
  out.Tell(io);
  // The reload picks up the fighters and any salvage the transaction wrote, before the mine check.
  LoadPlayer(g);
  // The wreck's mines, with the sector's, explode against the attacker.
  if (kill && victim.Mines > 0 && MineHit(g)) OwnShipDestroyed(g);
  return Next::kMainPrompt;
}

}  // namespace kt
