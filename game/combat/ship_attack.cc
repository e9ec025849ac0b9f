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
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    if (r == g.PlayerRec || PlayerSectorOf(g, r) != g.Sector) continue;
    PlayerRecord p = DecodePlayer(g.data().ReadRecord(r));
    if (p.IsFree() || p.IsDead()) continue;
    met = true;
    if (p.Team > 0 && p.Team == g.Ship.Team) {
      PrintLine(io, "NOT attacking team member " + p.Alias + "!");
      continue;
    }
    const std::string answer = AskYesNo(io, "Attack " + p.Alias + " (Y/N)[Y]? ");
    if (answer != "N") return r;
  }
  if (met) PrintLine(io, "There are no other ships in this sector.");
  else Alert(io, "There's no one here!");
  return 0;
}

// The victim's own mines join the sector's field, which explodes against
// the attacker.
void VictimMinesExplode(Game& g, int victim, const std::string& name, double mines) {
  Session& io = g.io;
  RecordTransaction moved(g.data());
  g.data().SetNumber(victim, player_field::kMines, 0);
  g.data().SetNumber(g.SectorRec, sector_field::kMines, g.data().GetNumber(g.SectorRec, sector_field::kMines) + mines);
  moved.Commit();
  const std::string text = "  -  " + name + " had sector mines! They EXPLODED!";
  Alert(io, text);
  AppendNews(text);
  if (MineHit(g)) OwnShipDestroyed(g);
}

}  // namespace

void FightersVsShields(Session& io, double& fighters, double& shields) {
  while (fighters > 0 && shields > 0) {
    const double step = fighters > 100 && shields > 100 ? 100 : 1;
    if (io.random.Next() >= 0.5) fighters -= step;
    else shields -= step;
  }
  fighters = std::max(0.0, fighters);
  shields = std::max(0.0, shields);
  PrintLine(io, "Fighters remaining:" + NumberText(fighters));
  PrintLine(io, "Shields reduced to:" + NumberText(shields));
}

void FightersDestroyedRadio(Game& g, double count, int victim) {
  SendRadio(victim, -2, g.PlayerName + " destroyed" + NumberText(count) + " of your fighters!");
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
  double enemy = g.data().GetNumber(target, player_field::kFighters);
  LoadPlayer(g);
  if (committed > g.Ship.Fighters) {
    Alert(io, "You only have" + NumberText(g.Ship.Fighters) + "!");
    return Next::kMainPrompt;
  }
  // The fighters sent out and the fight's result are one action, written
  // together once the fight is decided (it waits for no key).
  RecordTransaction fight(g.data());
  SetPlayerField(g, player_field::kFighters, g.Ship.Fighters - committed);
  PlayTune(io, 2);

  double lost = 0;
  double destroyed = 0;
  enemy = std::max(0.0, enemy);
  while (lost < committed && destroyed < enemy) {
    const double step = committed - lost > 1000 && enemy - destroyed > 1000 ? 750 : 1;
    io.random.Reseed(io.clock.SecondsSinceMidnight());
    if (io.random.Next() - g.CloakBonus > 0.45) lost += step;
    else destroyed += step;
  }
  // A fraction committed or defending is lost whole, never more than there was.
  lost = std::min(lost, committed);
  destroyed = std::min(destroyed, enemy);
  if (destroyed > 0) FightersDestroyedRadio(g, destroyed, target);

  LoadPlayer(g);
  const double survivors = committed - lost;
  enemy -= destroyed;
  g.data().SetNumber(target, player_field::kFighters, enemy);
  SetPlayerField(g, player_field::kFighters, g.Ship.Fighters + survivors);
  fight.Commit();
  double shields = g.data().GetNumber(target, player_field::kShields);
  PrintBlank(io);
  PrintLine(io, "You lost" + NumberText(lost) + " fighter(s)," + NumberText(g.Ship.Fighters + survivors) + " remain.");
  PrintLine(io, "You destroyed" + NumberText(destroyed) + " enemy fighters," + NumberText(enemy) + " remain.");
  if (enemy > 0 || !(survivors > 0)) return Next::kMainPrompt;

  PrintLineAfterBlank(io, "Fighters eliminated! Attacking the ship!");
  if (shields > 0) {
    double left = survivors;
    FightersVsShields(io, left, shields);
    RecordTransaction assault(g.data());
    g.data().SetNumber(target, player_field::kShields, shields);
    // The survivors came back on board above; those the shields destroyed are lost.
    LoadPlayer(g);
    SetPlayerField(g, player_field::kFighters, std::max(0.0, g.Ship.Fighters - (survivors - left)));
    assault.Commit();
    if (shields > 0) return Next::kMainPrompt;
  }

  PlayTune(io, 3);
  const PlayerRecord victim = DecodePlayer(g.data().ReadRecord(target));
  ShipDeath death = ShipDestroyed(g, target, g.PlayerRec);
  Salvage(g, target, death);
  if (victim.Mines > 0) VictimMinesExplode(g, target, victim.Alias, victim.Mines);
  return Next::kMainPrompt;
}

}  // namespace kt
